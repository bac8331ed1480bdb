#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(MeshCollider) { t.Property("convex", &MeshCollider::convex, &MeshCollider::SetConvex); }

void MeshCollider::SetConvex(bool value) {
    if (convex_ == value) return;
    convex_ = value;
    ++meshVersion_;
    ShapeChanged();
}

void MeshCollider::SetMesh(const CollisionMesh& mesh) { SetSharedMesh(std::make_shared<CollisionMesh>(mesh)); }

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    auto m = std::make_shared<CollisionMesh>();
    m->vertices = std::move(vertices);
    m->triangles = std::move(triangles);
    SetSharedMesh(std::move(m));
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
    if (mesh && !mesh->IsValid()) {
        Log::Error("MeshCollider on \"", gameObject() ? gameObject()->name : std::string("?"),
                   "\": refused a mesh with a bad index, a non-finite vertex or a partial triangle; kept the previous mesh");
        return;
    }
    mesh_ = std::move(mesh);
    ++meshVersion_;
    ShapeChanged();
}

void MeshCollider::ClearMesh() { SetSharedMesh(nullptr); }

} // namespace engine

/*
 * Holds a collider's mesh, either a caller's shared one or a private copy, and raises meshVersion_
 * before calling ShapeChanged() on each accepted change. Both SetMesh overloads go through
 * SetSharedMesh, unless the private copy can be overwritten in place. A refused mesh leaves mesh,
 * version and ownership as they were.
 */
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

void MeshCollider::SetMesh(const CollisionMesh& mesh) {
    // A use count of 1 means nobody kept a pointer from sharedMesh(), so no holder sees its mesh
    // change underneath it.
    if (ownsMesh_ && mesh_.use_count() == 1) {
        if (!Accepts(mesh)) return;
        // Made here as a non-const CollisionMesh, and nobody else sees it.
        if (mesh_.get() != &mesh) const_cast<CollisionMesh&>(*mesh_) = mesh;
        ++meshVersion_;
        ShapeChanged();
        return;
    }
    auto copy = std::make_shared<CollisionMesh>(mesh);
    const CollisionMesh* made = copy.get();
    SetSharedMesh(std::move(copy));
    // SetSharedMesh clears ownsMesh_, or keeps the old mesh when it refuses, so ownership is
    // claimed only if the new pointer went in.
    if (mesh_.get() == made) ownsMesh_ = true;
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    auto m = std::make_shared<CollisionMesh>();
    m->vertices = std::move(vertices);
    m->triangles = std::move(triangles);
    const CollisionMesh* made = m.get();
    SetSharedMesh(std::move(m));
    if (mesh_.get() == made) ownsMesh_ = true;
}

bool MeshCollider::Accepts(const CollisionMesh& mesh) const {
    if (mesh.IsValid()) return true;
    Log::Error("MeshCollider on \"", gameObject() ? gameObject()->name : std::string("?"),
               "\": refused a mesh with a bad index, a non-finite vertex or a partial triangle; kept the previous mesh");
    return false;
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
    // Null skips the check and still counts as a change, which ClearMesh relies on.
    if (mesh && !Accepts(*mesh)) return;
    ownsMesh_ = false;
    mesh_ = std::move(mesh);
    ++meshVersion_;
    ShapeChanged();
}

void MeshCollider::ClearMesh() { SetSharedMesh(nullptr); }

} // namespace engine

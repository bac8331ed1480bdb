/*
 * Gives a filter its own mesh on demand by comparing `mesh` with the raw pointer `owned_`: GetMesh
 * clones while they differ, so SetSharedMesh clears that mark and SetMesh, like the clone itself,
 * sets it.
 */
#include "engine/render/MeshFilter.h"

#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(MeshFilter) { t.Field("mesh", &MeshFilter::mesh); }

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> m) {
    mesh = std::move(m);
    owned_ = nullptr;
}

const std::shared_ptr<Mesh>& MeshFilter::GetMesh() {
    if (mesh && mesh.get() != owned_) {
        auto copy = mesh->Clone();
        copy->SetName(mesh->name() + " Instance");
        mesh = std::move(copy);
        owned_ = mesh.get();
    }
    return mesh;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) {
    mesh = std::move(m);
    owned_ = mesh.get();
}

} // namespace engine

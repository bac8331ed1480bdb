/*
 * Joins the triangles of the mesh's submeshes into one list and hands it with the vertices to the
 * collider. When a needed part is absent it logs a warning and leaves the collider as it was.
 */
#include "game/levels/MapMeshCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

ENGINE_REGISTER(MapMeshCollider) {}

void MapMeshCollider::Awake() {
    auto* filter = GetComponent<engine::MeshFilter>();
    auto* collider = GetComponent<engine::MeshCollider>();
    if (!filter || !filter->sharedMesh() || !collider) {
        engine::Log::Warning("MapMeshCollider on \"", gameObject()->name, "\": needs a mesh filter with a mesh and a mesh collider");
        return;
    }
    const engine::Mesh& mesh = *filter->sharedMesh();
    std::vector<int> triangles;
    // Submeshes index the same vertex list, so their indices join without an offset.
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<int>& t = mesh.GetTriangles(s);
        triangles.insert(triangles.end(), t.begin(), t.end());
    }
    collider->SetMesh(mesh.vertices(), std::move(triangles));
}

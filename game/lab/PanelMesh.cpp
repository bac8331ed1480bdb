/*
 * Sorts the triangles of skinned meshes by a caller's test and moves them between meshes and
 * submeshes, and reads off which bones and what space a mesh uses. Extract and Split share one
 * sorting pass that gives two index lists, picked and kept. Both change the source only after that
 * pass and after the empty case has returned, so a mesh with nothing picked stays as it was.
 * Append works the other way and joins a second mesh onto the first.
 */
#include "game/lab/PanelMesh.h"

#include <map>
#include <vector>

#include "engine/render/Mesh.h"

using engine::Vector3;

namespace {
Vector3 Centre(const engine::Mesh& m, const std::vector<int>& tris, std::size_t t) {
    const auto& v = m.vertices();
    return (v[static_cast<std::size_t>(tris[t])] + v[static_cast<std::size_t>(tris[t + 1])] +
            v[static_cast<std::size_t>(tris[t + 2])]) /
           3.0f;
}

// Splits the triangles of a submesh into picked and kept.
void Sort(const engine::Mesh& m, int submesh, const PanelMesh::TrianglePick& pick, std::vector<int>& picked,
          std::vector<int>& kept) {
    const std::vector<int>& tris = m.GetTriangles(submesh);
    // Steps through whole triangles; one or two indices left over at the end go into neither list.
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        std::vector<int>& into = pick(Centre(m, tris, t)) ? picked : kept;
        into.insert(into.end(), tris.begin() + static_cast<std::ptrdiff_t>(t), tris.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    }
}
} // namespace

std::shared_ptr<engine::Mesh> PanelMesh::Extract(engine::Mesh& from, int submesh, const TrianglePick& pick) {
    std::vector<int> picked, kept;
    Sort(from, submesh, pick, picked, kept);
    if (picked.empty()) return nullptr;
    std::map<int, int> local;
    std::vector<Vector3> v, n;
    std::vector<engine::BoneWeight> w;
    std::vector<int> tris;
    // Normals and weights are copied only when there is one per vertex, since they are looked up
    // by vertex id below.
    const bool normals = from.normals().size() == from.vertices().size();
    const bool weights = from.boneWeights().size() == from.vertices().size();
    for (int id : picked) {
        // A vertex shared by several picked triangles is copied once: its first use takes the next
        // free slot, later uses find that slot. Picked ids 7, 9, 7 become 0, 1, 0.
        auto [it, fresh] = local.try_emplace(id, static_cast<int>(v.size()));
        if (fresh) {
            v.push_back(from.vertices()[static_cast<std::size_t>(id)]);
            if (normals) n.push_back(from.normals()[static_cast<std::size_t>(id)]);
            if (weights) w.push_back(from.boneWeights()[static_cast<std::size_t>(id)]);
        }
        tris.push_back(it->second);
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(v));
    if (normals) mesh->SetNormals(n);
    if (weights) mesh->SetBoneWeights(w);
    mesh->SetBindposes(from.bindposes());
    mesh->SetTriangles(tris, 0);
    mesh->RecalculateBounds();
    // Only the index list shrinks. The source keeps all its vertices, so ids used by its other
    // submeshes stay valid.
    from.SetTriangles(kept, submesh);
    return mesh;
}

int PanelMesh::Split(engine::Mesh& mesh, int submesh, const TrianglePick& pick) {
    std::vector<int> picked, kept;
    Sort(mesh, submesh, pick, picked, kept);
    if (picked.empty()) return -1;
    // Submeshes count from 0, so the old count is the new index: a mesh with three gets its new
    // one at 3.
    const int added = mesh.subMeshCount();
    mesh.SetTriangles(kept, submesh);
    mesh.SetTriangles(picked, added);
    return added;
}

void PanelMesh::Append(engine::Mesh& into, const engine::Mesh& other) {
    const int base = into.vertexCount();
    std::vector<Vector3> v = into.vertices(), n = into.normals();
    std::vector<engine::BoneWeight> w = into.boneWeights();
    v.insert(v.end(), other.vertices().begin(), other.vertices().end());
    n.insert(n.end(), other.normals().begin(), other.normals().end());
    w.insert(w.end(), other.boneWeights().begin(), other.boneWeights().end());
    std::vector<int> tris = into.GetTriangles(0);
    // The appended vertices sit behind the existing ones, so their ids shift by the old vertex
    // count: with 100 vertices, id 4 becomes 104.
    for (int id : other.GetTriangles(0)) tris.push_back(base + id);
    into.SetVertices(std::move(v));
    into.SetNormals(n);
    into.SetBoneWeights(w);
    into.SetTriangles(tris, 0);
    into.RecalculateBounds();
}

std::set<int> PanelMesh::UsedBones(const engine::Mesh& mesh) {
    std::set<int> used;
    for (const engine::BoneWeight& b : mesh.boneWeights()) {
        if (b.weight0 > 0) used.insert(b.boneIndex0);
        if (b.weight1 > 0) used.insert(b.boneIndex1);
        if (b.weight2 > 0) used.insert(b.boneIndex2);
        if (b.weight3 > 0) used.insert(b.boneIndex3);
    }
    return used;
}

bool PanelMesh::BoundsOf(const engine::Mesh& mesh, int submesh, engine::Bounds& out) {
    bool any = false;
    Vector3 lo, hi;
    auto add = [&](int id) {
        const Vector3& p = mesh.vertices()[static_cast<std::size_t>(id)];
        // The first point sets both corners; starting from a fixed value could stretch the box to
        // a place no vertex reaches.
        lo = any ? Vector3::Min(lo, p) : p;
        hi = any ? Vector3::Max(hi, p) : p;
        any = true;
    };
    if (submesh < 0) {
        for (int i = 0; i < mesh.vertexCount(); ++i) add(i);
    } else {
        for (int id : mesh.GetTriangles(submesh)) add(id);
    }
    if (any) out.SetMinMax(lo, hi);
    return any;
}

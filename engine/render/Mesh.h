#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/CollisionMesh.h"
#include "engine/render/GpuResource.h"

namespace engine {

// Up to four bones moving one vertex; weights should add up to 1 (SkinnedMeshRenderer normalises).
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
};

// Triangle geometry on the CPU: per-vertex positions, normals, UVs, colours and bone weights,
// index lists per submesh (one per material slot), bind poses, bounds. Every write bumps a
// version so the renderer uploads only what changed, and only when it draws; no graphics
// context is needed to build, read or write a mesh. Copying a mesh copies its data (the copy
// has no graphics objects of its own until drawn).
class Mesh : public Asset {
public:
    Mesh() = default;
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    ~Mesh() override = default;

    // A copy as a new shared asset (name kept, path cleared).
    std::shared_ptr<Mesh> Clone() const;

    // --- Vertex data (all per-vertex lists are either empty or vertexCount() long) ---
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Sets the positions; the other per-vertex lists that no longer match the count are dropped.
    void SetVertices(const std::vector<Vector3>& v);
    void SetVertices(std::vector<Vector3>&& v);
    const std::vector<Vector3>& normals() const { return normals_; }
    // Normals (unit length), empty or one per vertex; a wrong count is logged and ignored.
    void SetNormals(const std::vector<Vector3>& n);
    const std::vector<Vector2>& uv() const { return uv_; }
    void SetUVs(const std::vector<Vector2>& uv);
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(const std::vector<Color>& c);
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    void SetBoneWeights(const std::vector<BoneWeight>& w);
    // Inverse of each bone's world placement at bind time (bone space from mesh space).
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    void SetBindposes(const std::vector<Matrix4x4>& b);

    // --- Indices: three per triangle, per submesh ---
    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    // Grows with empty submeshes or drops the last ones; at least 0.
    void SetSubMeshCount(int count);
    // Indices of one submesh (empty for an index out of range).
    const std::vector<int>& GetTriangles(int submesh) const;
    // All submeshes' indices, in submesh order.
    std::vector<int> triangles() const;
    // Replaces all indices by one submesh.
    void SetTriangles(const std::vector<int>& indices);
    // Sets one submesh (grows the count when needed). Refused with an error when the count is not
    // a multiple of 3 or an index is outside [0, vertexCount()).
    bool SetTriangles(const std::vector<int>& indices, int submesh, bool calculateBounds = true);
    int triangleCount() const;

    // --- Derived data ---
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    // Box around every vertex (zero box when empty).
    void RecalculateBounds();
    // Area-weighted smooth normals from the triangles (vertices without triangles get up).
    void RecalculateNormals();

    // Whether game code may read and write the vertex lists (a mesh imported for drawing only is
    // not). The data stays on the CPU either way; code that deforms meshes checks this flag.
    bool isReadable() const { return readable_; }
    void SetReadable(bool readable) { readable_ = readable; }
    // A hint that the vertices change often (streamed buffers).
    bool isDynamic() const { return dynamic_; }
    void MarkDynamic() { dynamic_ = true; }

    // The vertices and every submesh's triangles, for a mesh collider:
    // `collider->SetMesh(mesh.ToCollisionMesh())`.
    CollisionMesh ToCollisionMesh() const;
    // The same into the caller's mesh (its lists' room is reused).
    void ToCollisionMesh(CollisionMesh& out) const;

    // Room for this many vertices (positions, UVs, colours) and indices in an existing submesh 0,
    // so a mesh rebuilt every frame (particle billboards) stops reallocating; nothing else changes.
    void Reserve(std::size_t vertices, std::size_t indices);

    // Empties every list (keeps the name).
    void Clear();

    // Bumped on every change of the vertex lists / of the index lists.
    std::uint64_t vertexVersion() const { return vertexVersion_; }
    std::uint64_t indexVersion() const { return indexVersion_; }

    // Backend state for this mesh (engine use).
    GpuResource* gpu() const { return gpu_.get(); }
    void SetGpu(std::unique_ptr<GpuResource> r) const { gpu_ = std::move(r); }

private:
    void CopyFrom(const Mesh& other);
    void TrimAttributes();
    void VerticesChanged() { ++vertexVersion_; }

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    std::vector<std::vector<int>> submeshes_;
    Bounds bounds_{};
    bool readable_ = true;
    bool dynamic_ = false;
    std::uint64_t vertexVersion_ = 1;
    std::uint64_t indexVersion_ = 1;
    mutable std::unique_ptr<GpuResource> gpu_;
};

} // namespace engine

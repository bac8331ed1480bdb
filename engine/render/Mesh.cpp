/*
 * Keeps triangle geometry consistent while callers rewrite it. The positions fix the vertex count,
 * the other per-vertex lists must match it or be empty, and new indices are checked against it. So
 * the order of calls matters: positions first, then attributes and triangles, then normals
 * computed from both. Vertex and index changes raise separate versions, so one can be told from
 * the other; the bounds have no version.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
const std::vector<int> kNoIndices;
}

Mesh::Mesh(const Mesh& other) : Asset() { CopyFrom(other); }

Mesh& Mesh::operator=(const Mesh& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// The backend state in gpu_ is not taken over, since a unique_ptr has a single owner. This mesh's
// own versions are raised, not copied, so they differ from the numbers seen before the copy.
void Mesh::CopyFrom(const Mesh& other) {
    SetName(other.name());
    vertices_ = other.vertices_;
    normals_ = other.normals_;
    uv_ = other.uv_;
    colors_ = other.colors_;
    boneWeights_ = other.boneWeights_;
    bindposes_ = other.bindposes_;
    submeshes_ = other.submeshes_;
    bounds_ = other.bounds_;
    readable_ = other.readable_;
    dynamic_ = other.dynamic_;
    ++vertexVersion_;
    ++indexVersion_;
}

std::shared_ptr<Mesh> Mesh::Clone() const { return std::make_shared<Mesh>(*this); }

// A list survives only if its length still fits: going from 4 to 6 vertices drops lists of 4,
// while moving the same 4 vertices keeps them. Bind poses are not per vertex, so they are not
// compared.
void Mesh::TrimAttributes() {
    const std::size_t n = vertices_.size();
    if (normals_.size() != n) normals_.clear();
    if (uv_.size() != n) uv_.clear();
    if (colors_.size() != n) colors_.clear();
    if (boneWeights_.size() != n) boneWeights_.clear();
}

namespace {
// dst := src; a list set again and again at growing sizes (particle billboards) gets room
// to spare, so it stops reallocating once it has reached its working size.
template <typename T> void AssignGrowing(std::vector<T>& dst, const std::vector<T>& src) {
    if (&dst == &src) return;
    // Outgrowing the room at least doubles it: capacity 100 with 101 elements reserves 200.
    if (src.size() > dst.capacity()) dst.reserve(std::max(src.size(), 2 * dst.capacity()));
    dst.assign(src.begin(), src.end());
}
} // namespace

// Indices and bounds stay as they were, so after a change of the vertex count the triangles have
// to be set again.
void Mesh::SetVertices(const std::vector<Vector3>& v) {
    AssignGrowing(vertices_, v);
    TrimAttributes();
    VerticesChanged();
}

void Mesh::SetVertices(std::vector<Vector3>&& v) {
    vertices_ = std::move(v);
    TrimAttributes();
    VerticesChanged();
}

namespace {
// An empty list passes because that is how a caller removes an attribute.
template <typename T> bool CheckCount(const std::vector<T>& list, std::size_t n, const Mesh& mesh, const char* what) {
    if (list.empty() || list.size() == n) return true;
    Log::Error("Mesh \"", mesh.name(), "\": ", list.size(), " ", what, " for ", n, " vertices; ignored");
    return false;
}
} // namespace

void Mesh::SetNormals(const std::vector<Vector3>& n) {
    if (!CheckCount(n, vertices_.size(), *this, "normals")) return;
    normals_ = n;
    VerticesChanged();
}

void Mesh::SetUVs(const std::vector<Vector2>& uv) {
    if (!CheckCount(uv, vertices_.size(), *this, "UVs")) return;
    AssignGrowing(uv_, uv);
    VerticesChanged();
}

void Mesh::SetColors(const std::vector<Color>& c) {
    if (!CheckCount(c, vertices_.size(), *this, "colours")) return;
    AssignGrowing(colors_, c);
    VerticesChanged();
}

void Mesh::SetBoneWeights(const std::vector<BoneWeight>& w) {
    if (!CheckCount(w, vertices_.size(), *this, "bone weights")) return;
    boneWeights_ = w;
    VerticesChanged();
}

void Mesh::SetBindposes(const std::vector<Matrix4x4>& b) {
    bindposes_ = b;
    VerticesChanged();
}

void Mesh::SetSubMeshCount(int count) {
    submeshes_.resize(static_cast<std::size_t>(std::max(0, count)));
    ++indexVersion_;
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount()) return kNoIndices;
    return submeshes_[static_cast<std::size_t>(submesh)];
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const auto& s : submeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::SetTriangles(const std::vector<int>& indices) {
    // Every submesh is dropped first, so a refused list leaves the mesh without triangles, not
    // with the old ones.
    submeshes_.clear();
    if (!SetTriangles(indices, 0, true)) submeshes_.clear();
}

bool Mesh::SetTriangles(const std::vector<int>& indices, int submesh, bool calculateBounds) {
    if (submesh < 0) {
        Log::Error("Mesh \"", name(), "\": submesh index ", submesh, " is negative");
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log::Error("Mesh \"", name(), "\": ", indices.size(), " indices is not a whole number of triangles");
        return false;
    }
    const int n = vertexCount();
    // All checks come before the first write, so a refusal leaves submeshes, index version and
    // bounds untouched.
    for (int i : indices) {
        if (i < 0 || i >= n) {
            Log::Error("Mesh \"", name(), "\": index ", i, " is outside the ", n, " vertices");
            return false;
        }
    }
    // With one submesh present, setting index 3 grows the count to 4 and leaves 1 and 2 empty.
    if (submesh >= subMeshCount()) submeshes_.resize(static_cast<std::size_t>(submesh) + 1);
    AssignGrowing(submeshes_[static_cast<std::size_t>(submesh)], indices);
    ++indexVersion_;
    if (calculateBounds) RecalculateBounds();
    return true;
}

int Mesh::triangleCount() const {
    std::size_t n = 0;
    for (const auto& s : submeshes_) n += s.size();
    return static_cast<int>(n / 3);
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    // Starts at a real vertex, not at zero, so the box of a mesh away from the origin does not
    // stretch to it.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3::zero());
    for (const auto& s : submeshes_) {
        for (std::size_t t = 0; t + 2 < s.size(); t += 3) {
            const int a = s[t], b = s[t + 1], c = s[t + 2];
            // Clockwise triangles seen from the front (left-handed, as the camera sees them).
            const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            // The cross product is as long as twice the triangle's area and is added without
            // normalising, so triangles of area 1 and 3 count 2 and 6 at a shared vertex.
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    }
    for (Vector3& v : n) {
        const float len = v.magnitude();
        // The limit also catches sums that cancel out or come from zero-area triangles, where
        // dividing by the length would give NaN.
        v = len > 1e-12f ? v / len : Vector3::up();
    }
    normals_ = std::move(n);
    VerticesChanged();
}

CollisionMesh Mesh::ToCollisionMesh() const {
    CollisionMesh c;
    ToCollisionMesh(c);
    return c;
}

void Mesh::ToCollisionMesh(CollisionMesh& out) const {
    out.vertices = vertices_;
    out.triangles.clear();
    for (const auto& s : submeshes_) out.triangles.insert(out.triangles.end(), s.begin(), s.end());
}

void Mesh::Reserve(std::size_t vertices, std::size_t indices) {
    vertices_.reserve(vertices);
    uv_.reserve(vertices);
    colors_.reserve(vertices);
    // Only a submesh that exists can hold the room. The room lasts while that submesh is rewritten
    // through the overload taking an index; the one-argument SetTriangles and Clear destroy the
    // inner lists.
    if (!submeshes_.empty()) submeshes_[0].reserve(indices);
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    boneWeights_.clear();
    bindposes_.clear();
    submeshes_.clear();
    bounds_ = Bounds{};
    VerticesChanged();
    ++indexVersion_;
}

} // namespace engine

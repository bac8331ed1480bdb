/*
 * Converts a mesh to JSON and back. Writing leaves out empty attribute lists, and reading takes a
 * missing list as empty. Reading collects the per-vertex lists and bind poses in locals first,
 * then fills the mesh in the order its checks need: positions, triangles, normals, then the rest.
 * A malformed row or a refused index list ends the read with null instead of a partly filled mesh.
 */
#include "engine/render/MeshFile.h"

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The count must match exactly: a position with four numbers is refused, not cut short.
bool Numbers(const nlohmann::json& a, std::size_t count, float* out) {
    if (!a.is_array() || a.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!detail::ReadFloat(a[i], out[i])) return false;
    return true;
}

// The integer test turns away 2.0 as well as 2.5, since the JSON library keeps floating-point
// numbers as a type of their own. Entries are appended, so out should start empty.
bool Ints(const nlohmann::json& a, std::vector<int>& out) {
    if (!a.is_array()) return false;
    for (const auto& e : a) {
        int i = 0;
        if (!e.is_number_integer() || !detail::ReadWhole(e, i)) return false;
        out.push_back(i);
    }
    return true;
}

// Reads a list of fixed-size number rows; false (logged) when a row is malformed.
template <typename T, typename Make>
bool Rows(const nlohmann::json& j, const char* key, std::size_t width, const std::string& path, std::vector<T>& out, Make make) {
    auto it = j.find(key);
    // A missing key is a success that leaves out empty.
    if (it == j.end()) return true;
    if (!it->is_array()) {
        Log::Error("Mesh \"", path, "\": \"", key, "\" is not a list");
        return false;
    }
    // Sixteen floats fit the widest row in use, a 4x4 matrix; a larger width would overrun the
    // buffer.
    float f[16];
    for (const auto& row : *it) {
        if (!Numbers(row, width, f)) {
            Log::Error("Mesh \"", path, "\": an entry of \"", key, "\" is not ", width, " numbers");
            return false;
        }
        out.push_back(make(f));
    }
    return true;
}

} // namespace

nlohmann::json MeshFile::ToJson(const Mesh& mesh) {
    using nlohmann::json;
    json j = json::object();
    json v = json::array();
    for (const Vector3& p : mesh.vertices()) v.push_back({p.x, p.y, p.z});
    j["vertices"] = std::move(v);
    if (!mesh.normals().empty()) {
        json n = json::array();
        for (const Vector3& p : mesh.normals()) n.push_back({p.x, p.y, p.z});
        j["normals"] = std::move(n);
    }
    if (!mesh.uv().empty()) {
        json uv = json::array();
        for (const Vector2& p : mesh.uv()) uv.push_back({p.x, p.y});
        j["uv"] = std::move(uv);
    }
    if (!mesh.colors().empty()) {
        json c = json::array();
        for (const Color& p : mesh.colors()) c.push_back({p.r, p.g, p.b, p.a});
        j["colors"] = std::move(c);
    }
    if (!mesh.boneWeights().empty()) {
        json w = json::array();
        for (const BoneWeight& b : mesh.boneWeights())
            w.push_back({b.boneIndex0, b.boneIndex1, b.boneIndex2, b.boneIndex3, b.weight0, b.weight1, b.weight2, b.weight3});
        j["boneWeights"] = std::move(w);
    }
    if (!mesh.bindposes().empty()) {
        json b = json::array();
        for (const Matrix4x4& m : mesh.bindposes()) {
            json row = json::array();
            for (float f : m.m) row.push_back(f);
            b.push_back(std::move(row));
        }
        j["bindposes"] = std::move(b);
    }
    // Empty submeshes are written too, because a submesh's place in this list is its index when
    // read back.
    json subs = json::array();
    for (int s = 0; s < mesh.subMeshCount(); ++s) subs.push_back(mesh.GetTriangles(s));
    j["submeshes"] = std::move(subs);
    return j;
}

std::shared_ptr<Mesh> MeshFile::FromJson(const nlohmann::json& j, const std::string& path) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vector3> verts, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<BoneWeight> weights;
    std::vector<Matrix4x4> binds;
    const auto vec3 = [](const float* f) { return Vector3(f[0], f[1], f[2]); };
    if (!Rows(j, "vertices", 3, path, verts, vec3) || !Rows(j, "normals", 3, path, normals, vec3) ||
        !Rows(j, "uv", 2, path, uv, [](const float* f) { return Vector2(f[0], f[1]); }) ||
        !Rows(j, "colors", 4, path, colors, [](const float* f) { return Color(f[0], f[1], f[2], f[3]); }) ||
        !Rows(j, "bindposes", 16, path, binds, [](const float* f) {
            Matrix4x4 b;
            for (int i = 0; i < 16; ++i) b.m[i] = f[i];
            return b;
        }))
        return nullptr;
    if (auto it = j.find("boneWeights"); it != j.end()) {
        float f[8];
        for (const auto& row : *it) {
            if (!Numbers(row, 8, f)) {
                Log::Error("Mesh \"", path, "\": a bone weight is not [i0, i1, i2, i3, w0, w1, w2, w3]");
                return nullptr;
            }
            BoneWeight b;
            // The indices share the float buffer with the weights, so a fraction is cut off: 2.7
            // becomes bone 2.
            b.boneIndex0 = static_cast<int>(f[0]);
            b.boneIndex1 = static_cast<int>(f[1]);
            b.boneIndex2 = static_cast<int>(f[2]);
            b.boneIndex3 = static_cast<int>(f[3]);
            b.weight0 = f[4];
            b.weight1 = f[5];
            b.weight2 = f[6];
            b.weight3 = f[7];
            if (b.boneIndex0 < 0 || b.boneIndex1 < 0 || b.boneIndex2 < 0 || b.boneIndex3 < 0) {
                Log::Error("Mesh \"", path, "\": a bone index is below 0");
                return nullptr;
            }
            weights.push_back(b);
        }
    }
    // Taken before the move, after which verts no longer holds the positions; the bone weight
    // check needs it.
    const std::size_t count = verts.size();
    m->SetVertices(std::move(verts));
    std::vector<std::vector<int>> subs;
    // When both keys hold lists, "submeshes" wins; "triangles" is the short form for a single
    // submesh.
    if (auto s = j.find("submeshes"); s != j.end() && s->is_array()) {
        for (const auto& sm : *s) {
            std::vector<int> t;
            if (!Ints(sm, t)) {
                Log::Error("Mesh \"", path, "\": a submesh is not a list of indices");
                return nullptr;
            }
            subs.push_back(std::move(t));
        }
    } else if (auto t = j.find("triangles"); t != j.end() && t->is_array()) {
        std::vector<int> tri;
        if (!Ints(*t, tri)) {
            Log::Error("Mesh \"", path, "\": triangles must be whole numbers");
            return nullptr;
        }
        subs.push_back(std::move(tri));
    }
    // SetTriangles checks each index against the vertex count, so this has to follow SetVertices.
    // With 4 vertices the last valid index is 3, and a 4 ends the read with null.
    for (std::size_t i = 0; i < subs.size(); ++i)
        if (!m->SetTriangles(subs[i], static_cast<int>(i))) return nullptr;
    // Has to follow the triangles, from which the normals are summed. A mesh saved without normals
    // therefore comes back with computed ones.
    if (normals.empty()) m->RecalculateNormals();
    else m->SetNormals(normals);
    m->SetUVs(uv);
    if (!colors.empty()) m->SetColors(colors);
    if (!weights.empty()) {
        // For normals, UVs and colours the setter logs a wrong count and ignores the list, but
        // here a wrong count refuses the whole mesh.
        if (weights.size() != count) {
            Log::Error("Mesh \"", path, "\": ", weights.size(), " bone weights for ", count, " vertices");
            return nullptr;
        }
        m->SetBoneWeights(weights);
    }
    m->SetBindposes(binds);
    // Setting a submesh already computes the bounds, but a file with vertices and no submeshes
    // gets them only here.
    m->RecalculateBounds();
    return m;
}

} // namespace engine

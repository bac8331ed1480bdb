/*
 * Collects vertices and index triples, one index list per submesh, and turns them into JSON.
 * Vertices come first: AddVertex returns the index that the triangle and quad calls take. Quads
 * and boxes all end up in AddTriangle, so winding is decided by the order of the indices passed
 * down.
 */
#include "game/lab/MapMesh.h"

#include <cmath>

using engine::Vector2;
using engine::Vector3;

namespace {
// To a multiple of 1/scale, as the shortest decimal prints it.
double Round(float v, double scale) {
    // 1.234 at scale 100 becomes 123.4, then 123, then 1.23. Working in double matters, since a
    // float 1.23 would print with a tail of stray digits.
    const double r = std::round(static_cast<double>(v) * scale) / scale;
    return r == 0 ? 0.0 : r;  // no "-0"
}
nlohmann::json Vec(const Vector3& v) { return {Round(v.x, 100), Round(v.y, 100), Round(v.z, 100)}; }
} // namespace

int MapMesh::AddVertex(const Vector3& p) {
    vertices.push_back(p);
    return static_cast<int>(vertices.size()) - 1;
}

int MapMesh::AddVertex(const Vector3& p, const Vector2& texcoord) {
    // Runs before the point is added, so the UV lands at the vertex's own index: after three plain
    // vertices, uv grows to 3 default entries and the new one is index 3 in both lists.
    uv.resize(vertices.size());
    uv.push_back(texcoord);
    return AddVertex(p);
}

void MapMesh::AddTriangle(int a, int b, int c, int submesh) {
    // Skipped submeshes are created empty: using index 2 on a fresh mesh gives three lists, with
    // list 1 empty.
    if (static_cast<int>(submeshes.size()) <= submesh) submeshes.resize(static_cast<std::size_t>(submesh) + 1);
    auto& s = submeshes[static_cast<std::size_t>(submesh)];
    s.push_back(a);
    s.push_back(b);
    s.push_back(c);
}

void MapMesh::AddQuad(int a, int b, int c, int d, int submesh) {
    AddTriangle(a, b, c, submesh);
    AddTriangle(a, c, d, submesh);
}

void MapMesh::AddQuadFacing(int a, int b, int c, int d, const Vector3& front, int submesh) {
    const Vector3& pa = vertices[static_cast<std::size_t>(a)];
    // The first triangle's normal stands for the whole quad. If it points away from front, a-d-c-b
    // reverses the winding but keeps the a-c diagonal; a right angle keeps the given order.
    const Vector3 n = Vector3::Cross(vertices[static_cast<std::size_t>(b)] - pa, vertices[static_cast<std::size_t>(c)] - pa);
    if (Vector3::Dot(n, front) < 0) AddQuad(a, d, c, b, submesh);
    else AddQuad(a, b, c, d, submesh);
}

void MapMesh::AddBox(const Vector3& centre, const Vector3& size, int submesh) {
    const Vector3 h = size * 0.5f;
    const Vector3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& nr : faces) {
        Vector3 u = std::fabs(nr.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 w = Vector3::Cross(nr, u);
        // Cross(u, w) has to point along the face normal, because the corner order below then
        // winds each face with its front outwards.
        if (Vector3::Dot(Vector3::Cross(u, w), nr) < 0) std::swap(u, w);
        const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        int idx[4];
        for (int i = 0; i < 4; ++i) {
            const Vector3 p = centre + Vector3::Scale(nr + u * corners[i].x + w * corners[i].y, h);
            // A box gets UVs, 0 to 1 across each face, only if the mesh already has some;
            // otherwise the mesh stays without them.
            idx[i] = uv.empty() ? AddVertex(p) : AddVertex(p, {(corners[i].x + 1) * 0.5f, (corners[i].y + 1) * 0.5f});
        }
        AddQuad(idx[0], idx[1], idx[2], idx[3], submesh);
    }
}

int MapMesh::triangleCount() const {
    std::size_t n = 0;
    for (const auto& s : submeshes) n += s.size() / 3;
    return static_cast<int>(n);
}

nlohmann::json MapMesh::ToJson() const {
    nlohmann::json j;
    nlohmann::json v = nlohmann::json::array();
    for (const Vector3& p : vertices) v.push_back(Vec(p));
    j["vertices"] = std::move(v);
    // A single submesh is written as a flat list under another key; with more, empty ones are
    // written too and keep their position.
    if (submeshes.size() == 1) j["triangles"] = submeshes.front();
    else j["submeshes"] = submeshes;
    if (!normals.empty()) {
        nlohmann::json n = nlohmann::json::array();
        for (const Vector3& p : normals) n.push_back({Round(p.x, 1000), Round(p.y, 1000), Round(p.z, 1000)});
        j["normals"] = std::move(n);
    }
    if (!uv.empty()) {
        nlohmann::json t = nlohmann::json::array();
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // Plain vertices added after the last textured one have no entry in uv, so they get a
            // default here to keep one UV per vertex.
            const Vector2 c = i < uv.size() ? uv[i] : Vector2{};
            t.push_back({Round(c.x, 1000), Round(c.y, 1000)});
        }
        j["uv"] = std::move(t);
    }
    return j;
}

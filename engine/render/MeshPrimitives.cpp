/*
 * Builds meshes from formulas or from JSON files. Except for Quad, a shape method first clamps its
 * sizes or counts; then it fills vertex, normal and UV lists with one entry per vertex, adds
 * triangles as indices into them and hands all four to Finish. Vertices are repeated where
 * neighbouring faces need different normals or UVs. The loader registered at static initialisation
 * parses a file, calls a shape method for a named primitive or MeshFile::FromJson for explicit
 * lists, and sets the path on the result.
 */
#include "engine/render/MeshPrimitives.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/MeshFile.h"

namespace engine {

namespace {

// The lists must match: v, n and uv hold one entry per vertex, and t holds three indices into them
// per triangle. The name given here is the shape's; a mesh from a file gets its path later, in
// LoadMeshFile.
std::shared_ptr<Mesh> Finish(std::vector<Vector3> v, std::vector<Vector3> n, std::vector<Vector2> uv, std::vector<int> t,
                             const char* name) {
    auto m = std::make_shared<Mesh>();
    m->SetName(name);
    m->SetVertices(std::move(v));
    m->SetNormals(n);
    m->SetUVs(uv);
    m->SetTriangles(t);
    return m;
}

// Mesh files: {"primitive": "box", "size": [x, y, z]} (or sphere / cylinder / plane / roundedBox /
// quad with their own numbers), or explicit lists (see MeshFile).
float Num(const nlohmann::json& j, const char* key, float def) {
    auto it = j.find(key);
    float v = def;
    // A missing key and a value that ReadFloat refuses both give def, so a bad number falls back
    // instead of failing the load.
    return it != j.end() && detail::ReadFloat(*it, v) ? v : def;
}
Vector3 Vec(const nlohmann::json& j, const char* key, Vector3 def) {
    auto it = j.find(key);
    // All or nothing: a "size" of [2, 3] gives the whole default (1, 1, 1), not (2, 3, 1).
    if (it == j.end() || !it->is_array() || it->size() != 3) return def;
    float v[3];
    return detail::ReadFloats(*it, v, 3) ? Vector3(v[0], v[1], v[2]) : def;
}

std::shared_ptr<Asset> LoadMeshFile(const std::string& path, const std::filesystem::path& file) {
    nlohmann::json j;
    // A file that cannot be opened leaves nothing to parse, which raises a parse exception as
    // well, so a missing and a malformed file both end in the log and a null result.
    try {
        std::ifstream in(file);
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Mesh \"", path, "\": ", e.what());
        return nullptr;
    }
    if (!j.is_object()) {
        Log::Error("Mesh \"", path, "\" is not an object");
        return nullptr;
    }
    std::shared_ptr<Mesh> m;
    // A "primitive" that is absent or not a string sends the file to MeshFile. Counts are read as
    // floats and cut to whole numbers, so "segments": 12.9 gives 12, before the shape method
    // applies its own limits.
    if (auto p = j.find("primitive"); p != j.end() && p->is_string()) {
        const std::string kind = p->get<std::string>();
        if (kind == "box") m = MeshPrimitives::Box(Vec(j, "size", Vector3::one()));
        else if (kind == "sphere") m = MeshPrimitives::Sphere(Num(j, "radius", 0.5f), static_cast<int>(Num(j, "segments", 24)), static_cast<int>(Num(j, "rings", 16)));
        else if (kind == "cylinder") m = MeshPrimitives::Cylinder(Num(j, "radius", 0.5f), Num(j, "height", 1), static_cast<int>(Num(j, "segments", 24)));
        else if (kind == "plane") m = MeshPrimitives::Plane(Num(j, "width", 10), Num(j, "depth", 10), static_cast<int>(Num(j, "subdivisions", 1)));
        else if (kind == "roundedBox") m = MeshPrimitives::RoundedBox(Vec(j, "size", Vector3::one()), Num(j, "radius", 0.1f), static_cast<int>(Num(j, "segments", 3)));
        else if (kind == "quad") m = MeshPrimitives::Quad(Num(j, "width", 1), Num(j, "height", 1));
        else {
            Log::Error("Mesh \"", path, "\": unknown primitive \"", kind, "\"");
            return nullptr;
        }
    } else {
        m = MeshFile::FromJson(j, path);
        // FromJson has logged the reason already, so nothing is added here.
        if (!m) return nullptr;
    }
    m->SetPath(path);
    return m;
}

// The initialiser runs during static initialisation, so RegisterLoader must be usable before main
// starts.
[[maybe_unused]] const bool g_loader = [] {
    Resources::RegisterLoader<Mesh>({".json"}, LoadMeshFile);
    return true;
}();

} // namespace

std::shared_ptr<Mesh> MeshPrimitives::Box(const Vector3& size) {
    // The floor keeps the half sizes above zero, so a zero or negative side gives a very thin box
    // rather than a flat or inside-out one.
    const Vector3 h = Vector3::Max(size, Vector3(1e-4f, 1e-4f, 1e-4f)) * 0.5f;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    // Each face: normal, and two axes (u, w) with u × w = normal (clockwise seen from outside).
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& nr : normals) {
        // u must not be parallel to the normal, or the cross product below would be zero: side
        // faces take y, top and bottom take x.
        Vector3 u = std::fabs(nr.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 w = Vector3::Cross(nr, u);
        if (Vector3::Dot(Vector3::Cross(u, w), nr) < 0) std::swap(u, w);
        const int base = static_cast<int>(v.size());
        const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vector2& c : corners) {
            // p is a corner of the cube from -1 to 1, then scaled by the half size. For size (2,
            // 4, 6), h is (1, 2, 3), and the first corner of the +x face goes from (1, -1, -1) to
            // (1, -2, -3).
            const Vector3 p = nr + u * c.x + w * c.y;
            v.push_back(Vector3::Scale(p, h));
            n.push_back(nr);
            uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        // u × w points outwards, so (0, 1, 2) runs clockwise seen from outside.
        const int q[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        t.insert(t.end(), q, q + 6);
    }
    return Finish(std::move(v), std::move(n), std::move(uv), std::move(t), "Box");
}

std::shared_ptr<Mesh> MeshPrimitives::Sphere(float radius, int segments, int rings) {
    radius = std::max(radius, 1e-4f);
    // Three segments and two rings are the least that enclose a volume.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    for (int r = 0; r <= rings; ++r) {
        const float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
        // The loop includes s == segments, which repeats the first column's positions with u = 1;
        // without that seam the last cells would run the texture backwards from near 1 to 0.
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 d(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            v.push_back(d * radius);
            n.push_back(d);
            uv.push_back({static_cast<float>(s) / static_cast<float>(segments), 1.0f - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    // Vertices lie row by row, so the one below is `row` further on. With 24 segments, r = 1 and s
    // = 2 give a = 27, b = 28, c = 52, d = 53. In the first and last rings two corners meet at the
    // pole, so one triangle of each cell has practically no area.
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            const int q[6] = {a, b, d, a, d, c};
            t.insert(t.end(), q, q + 6);
        }
    auto m = Finish(std::move(v), std::move(n), std::move(uv), std::move(t), "Sphere");
    return m;
}

std::shared_ptr<Mesh> MeshPrimitives::Cylinder(float radius, float height, int segments) {
    radius = std::max(radius, 1e-4f);
    height = std::max(height, 1e-4f);
    segments = std::max(3, segments);
    const float hy = height * 0.5f;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    // The wall's vertices come in pairs, bottom at the even index and top at the odd one, with a
    // repeated pair at the end for the texture seam.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        const Vector3 d(std::cos(a), 0, std::sin(a));
        for (float y : {-hy, hy}) {
            v.push_back(d * radius + Vector3(0, y, 0));
            n.push_back(d);
            uv.push_back({static_cast<float>(s) / static_cast<float>(segments), y > 0 ? 1.0f : 0.0f});
        }
    }
    for (int s = 0; s < segments; ++s) {
        const int a = s * 2, b = a + 1, c = a + 2, d = a + 3;
        const int q[6] = {a, b, d, a, d, c};
        t.insert(t.end(), q, q + 6);
    }
    // Each cap has its own centre and rim vertices, because the wall's rim normals point sideways
    // and sharing them would shade the edge as if it were round.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? hy : -hy;
        const Vector3 nr(0, cap ? 1.0f : -1.0f, 0);
        const int center = static_cast<int>(v.size());
        v.push_back({0, y, 0});
        n.push_back(nr);
        uv.push_back({0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            v.push_back({std::cos(a) * radius, y, std::sin(a) * radius});
            n.push_back(nr);
            uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int s = 0; s < segments; ++s) {
            const int a = center + 1 + s, b = a + 1;
            // The rim runs from x towards z for both caps, so the top needs the opposite index
            // order from the bottom for both to face outwards.
            if (cap) t.insert(t.end(), {center, b, a});
            else t.insert(t.end(), {center, a, b});
        }
    }
    return Finish(std::move(v), std::move(n), std::move(uv), std::move(t), "Cylinder");
}

std::shared_ptr<Mesh> MeshPrimitives::Plane(float width, float depth, int subdivisions) {
    // The upper limit bounds the grid: 1024 cells per side already mean 1025 × 1025 = 1,050,625
    // vertices.
    subdivisions = std::clamp(subdivisions, 1, 1024);
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    for (int z = 0; z <= subdivisions; ++z)
        for (int x = 0; x <= subdivisions; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(subdivisions);
            const float fz = static_cast<float>(z) / static_cast<float>(subdivisions);
            // fx and fz run from 0 to 1, and taking off 0.5 centres the grid: width 10 with two
            // subdivisions puts the columns at -5, 0 and 5.
            v.push_back({(fx - 0.5f) * width, 0, (fz - 0.5f) * depth});
            n.push_back(Vector3::up());
            uv.push_back({fx, fz});
        }
    const int row = subdivisions + 1;
    for (int z = 0; z < subdivisions; ++z)
        for (int x = 0; x < subdivisions; ++x) {
            const int a = z * row + x, b = a + 1, c = a + row, d = c + 1;
            // Going along z before x makes the triangles face up, in agreement with the normals.
            const int q[6] = {a, c, d, a, d, b};
            t.insert(t.end(), q, q + 6);
        }
    return Finish(std::move(v), std::move(n), std::move(uv), std::move(t), "Plane");
}

std::shared_ptr<Mesh> MeshPrimitives::RoundedBox(const Vector3& size, float radius, int segments) {
    // A sphere grid whose points are pushed out to the box's inner core: every point is the
    // nearest point of the inner box plus radius along the sphere direction.
    const Vector3 h = Vector3::Max(size, Vector3(1e-3f, 1e-3f, 1e-3f)) * 0.5f;
    // A radius above half the smallest side would make the core negative on that axis, and the
    // clamp to the core below needs core >= 0.
    radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    segments = std::clamp(segments, 1, 32);
    const Vector3 core = h - Vector3(radius, radius, radius);
    // Each face of a cube grid, with (segments * 2 + 2) cells per side so edges get rounded steps.
    const int cells = segments * 2 + 2;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& nr : normals) {
        Vector3 u = std::fabs(nr.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 w = Vector3::Cross(nr, u);
        if (Vector3::Dot(Vector3::Cross(u, w), nr) < 0) std::swap(u, w);
        const int base = static_cast<int>(v.size());
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                // Cell edges bunch up near the borders, where the rounding is.
                auto place = [&](int k) {
                    // k maps evenly to -1..1 and the sine then crowds the ends: with 8 cells the
                    // first step goes from -1 to about -0.92, while the step next to the middle
                    // goes from about -0.38 to 0.
                    const float f = static_cast<float>(k) / static_cast<float>(cells) * 2.0f - 1.0f;
                    return std::sin(f * Mathf::PI * 0.5f);
                };
                const float a = place(i), b = place(j);
                const Vector3 cubePoint = nr + u * a + w * b;  // on the unit cube
                const Vector3 p = Vector3::Scale(cubePoint, h);
                // Clamping to the core finds its nearest point. For size (2, 2, 2) and radius 0.25
                // the core reaches 0.75, so the corner (1, 1, 1) gets the direction (0.577, 0.577,
                // 0.577) and ends at about 0.894 on each axis.
                const Vector3 inner = Vector3::Max(Vector3::Min(p, core), -core);
                Vector3 d = p - inner;
                // With radius 0 the point lies on the core itself and has no direction, so the
                // face normal stands in and the edges stay sharp.
                d = d.sqrMagnitude() > 1e-12f ? d.normalized() : nr;
                v.push_back(inner + d * radius);
                n.push_back(d);
                uv.push_back({(a + 1) * 0.5f, (b + 1) * 0.5f});
            }
        const int row = cells + 1;
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                // Corners go round the cell in the order p0, p1, p2, p3; as u × w points outwards,
                // both triangles do too.
                const int p0 = base + j * row + i, p1 = p0 + 1, p2 = p0 + row + 1, p3 = p0 + row;
                const int q[6] = {p0, p1, p2, p0, p2, p3};
                t.insert(t.end(), q, q + 6);
            }
    }
    return Finish(std::move(v), std::move(n), std::move(uv), std::move(t), "RoundedBox");
}

std::shared_ptr<Mesh> MeshPrimitives::Quad(float width, float height) {
    const float w = width * 0.5f, h = height * 0.5f;
    // The corners start at the bottom left and go up first, which makes the front face -z like the
    // normals.
    return Finish({{-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {w, -h, 0}}, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}},
                  {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 1, 2, 0, 2, 3}, "Quad");
}

} // namespace engine

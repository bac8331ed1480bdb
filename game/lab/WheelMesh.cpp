/*
 * Spins two profiles of (x, radius) points around the x axle and joins neighbouring rings of
 * points with quads. Build lays the tyre's rings first, then the rim's face, then two deeper rings
 * for the holes, and at the end hands the gathered points and three index lists to the mesh. Lathe
 * collects both; Add returns the index that Quad later needs, so points must be added before the
 * quads that use them.
 */
#include "game/lab/WheelMesh.h"

#include <cmath>
#include <vector>

#include "engine/math/Mathf.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr int kAround = 40;  // segments around the axle (a multiple of 10: spokes and holes)

struct Lathe {
    std::vector<Vector3> v;
    // Index lists by submesh: 0 tyre, 1 rim, 2 holes. All of them index the one list v.
    std::vector<std::vector<int>> subs{3};

    int Add(float x, float r, float angle) {
        v.push_back({x, r * std::cos(angle), r * std::sin(angle)});
        return static_cast<int>(v.size()) - 1;
    }
    // Quad wound so that its normal points along `outward`.
    void Quad(int sub, int a, int b, int c, int d, const Vector3& outward) {
        // The normal comes from a, b and c alone, so these must not lie in one line. d may
        // coincide with a, as it does at the hub's centre, where the second triangle has no area.
        const Vector3 n = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        if (Vector3::Dot(n, outward) >= 0) subs[sub].insert(subs[sub].end(), {a, b, c, a, c, d});
        else subs[sub].insert(subs[sub].end(), {a, c, b, a, d, c});
    }
};
} // namespace

std::shared_ptr<engine::Mesh> WheelMesh::Build(float radius, float width) {
    Lathe m;
    // Capping the shoulder at 0.4 of the half-width leaves a flat tread on narrow tyres: width 0.2
    // gives hw 0.1, shoulder 0.04 and a tread from x = -0.06 to 0.06.
    const float hw = width * 0.5f, rim = radius * 0.66f, shoulder = std::min(0.045f, hw * 0.4f);
    // The tyre's cross-section, (x, r), outer face to inner face over the tread.
    std::vector<Vector2> tyre = {{-hw + 0.01f, rim}, {-hw, rim + (radius - rim) * 0.5f}, {-hw, radius - shoulder}};
    // Starts at k = 1 because k = 0 would repeat the point just before it.
    for (int k = 1; k <= 3; ++k) {
        const float a = Mathf::PI * 0.5f * static_cast<float>(k) / 3;
        tyre.push_back({-hw + shoulder - shoulder * std::cos(a), radius - shoulder + shoulder * std::sin(a)});
    }
    for (int k = 0; k <= 3; ++k) {
        const float a = Mathf::PI * 0.5f * static_cast<float>(k) / 3;
        tyre.push_back({hw - shoulder + shoulder * std::sin(a), radius - shoulder + shoulder * std::cos(a)});
    }
    tyre.push_back({hw, rim + (radius - rim) * 0.5f});
    tyre.push_back({hw - 0.01f, rim});
    const float mid = (radius + rim) * 0.5f;
    std::vector<std::vector<int>> rows;
    for (const Vector2& p : tyre) {
        std::vector<int> row;
        // One column more than there are segments: the last lies on the first, so the quads can
        // use s + 1 without wrapping.
        for (int s = 0; s <= kAround; ++s) row.push_back(m.Add(p.x, p.y, 2 * Mathf::PI * s / kAround));
        rows.push_back(std::move(row));
    }
    for (std::size_t k = 0; k + 1 < tyre.size(); ++k)
        for (int s = 0; s < kAround; ++s) {
            const float a = 2 * Mathf::PI * (s + 0.5f) / kAround;
            const Vector2 c = (tyre[k] + tyre[k + 1]) * 0.5f;
            // Away from the middle of the tyre's cross-section.
            const Vector2 away = c - Vector2(0, mid);
            const Vector3 outward(away.x, away.y * std::cos(a), away.y * std::sin(a));
            m.Quad(0, rows[k][s], rows[k + 1][s], rows[k + 1][s + 1], rows[k][s + 1], outward);
        }
    // The rim's face: a lip, five spokes with holes between them, a hub.
    const float face = -hw + 0.035f;
    const float radii[] = {0, rim * 0.22f, rim * 0.3f, rim * 0.82f, rim * 0.9f, rim};
    const float depth[] = {-0.012f, -0.008f, 0.0f, 0.0f, 0.0f, 0.01f};
    std::vector<std::vector<int>> ring;
    for (std::size_t k = 0; k < std::size(radii); ++k) {
        std::vector<int> row;
        for (int s = 0; s <= kAround; ++s) row.push_back(m.Add(face + depth[k], radii[k], 2 * Mathf::PI * s / kAround));
        ring.push_back(std::move(row));
    }
    // Hole rings, set back behind the spokes.
    std::vector<std::vector<int>> back;
    for (int k : {2, 3}) {
        std::vector<int> row;
        for (int s = 0; s <= kAround; ++s) row.push_back(m.Add(face + 0.06f, radii[k], 2 * Mathf::PI * s / kAround));
        back.push_back(std::move(row));
    }
    const Vector3 out(-1, 0, 0);
    for (std::size_t k = 0; k + 1 < ring.size(); ++k)
        for (int s = 0; s < kAround; ++s) {
            // Ten sectors of four segments, the odd ones holes: s = 4 to 7 gives sector 1, a hole;
            // s = 8 gives sector 2, a spoke.
            const bool hole = k == 2 && (s * 10 / kAround) % 2 == 1;
            if (hole) m.Quad(2, back[0][s], back[1][s], back[1][s + 1], back[0][s + 1], out);
            else m.Quad(1, ring[k][s], ring[k + 1][s], ring[k + 1][s + 1], ring[k][s + 1], out);
        }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetName("Wheel");
    mesh->SetVertices(m.v);
    for (int s = 0; s < 3; ++s) mesh->SetTriangles(m.subs[s], s);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

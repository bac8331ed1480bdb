/*
 * Holds a square terrain as a grid of corner heights, presses roads into it, and turns terrain and
 * roads into meshes. Fill overwrites every height, so FlattenRoads, which edits the same array in
 * place, has to come after it. SurfaceHeight and ToMesh then read that array with the same
 * triangle split, so a queried height lies on the drawn surface. RoadRibbon uses SurfaceHeight to
 * sink its shoulders and so needs the ground already flattened, while RoadLine works from the road
 * points alone.
 */
#include "game/lab/HeightField.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using engine::Vector2;
using engine::Vector3;

// Heights sit on cell corners, one more than the cells on each side: 4 cells need 5 x 5 = 25
// heights, stored row by row along x.
HeightField::HeightField(int cells, float cellSize)
    : cells_(cells), cellSize_(cellSize), h_(static_cast<std::size_t>((cells + 1) * (cells + 1)), 0.0f) {}

void HeightField::Fill(const std::function<float(float, float)>& height) {
    for (int j = 0; j <= cells_; ++j)
        for (int i = 0; i <= cells_; ++i)
            h_[static_cast<std::size_t>(j * (cells_ + 1) + i)] = height(-half() + i * cellSize_, -half() + j * cellSize_);
}

namespace {

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Nearest point of a road to (x, z): the distance across (m) and the road height there.
void Nearest(const HeightField::Road& road, float x, float z, float& distance, float& height) {
    // Starting at infinity lets the first segment win; an open road of one point has no segments
    // and stays infinitely far away.
    distance = std::numeric_limits<float>::infinity();
    height = 0;
    const std::size_t n = road.points.size();
    const std::size_t segments = road.closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
        const Vector3& a = road.points[s];
        const Vector3& b = road.points[(s + 1) % n];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        // Projects the point onto the segment in plan view and clamps to its ends; a zero-length
        // segment uses its start instead of dividing by zero.
        const float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
        const float px = a.x + dx * t, pz = a.z + dz * t;
        const float d = std::sqrt((x - px) * (x - px) + (z - pz) * (z - pz));
        if (d < distance) {
            distance = d;
            height = a.y + (b.y - a.y) * t;
        }
    }
}

std::uint32_t Hash(int x, int z, unsigned seed) {
    // Unsigned arithmetic wraps, so negative lattice coordinates hash predictably too.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Maps the low 16 bits to -1..1: 0 gives -1 and 65535 gives 65535 / 32767.5 - 1 = 1.
float Lattice(int x, int z, unsigned seed) { return static_cast<float>(Hash(x, z, seed) & 0xffffu) / 32767.5f - 1.0f; }

} // namespace

float HeightField::Noise(float x, float z, float spacing, unsigned seed) {
    const float fx = x / spacing, fz = z / spacing;
    // Floor, not truncation, keeps the fraction in 0..1 below zero: x = -5 with spacing 10 gives
    // cell -1 and fraction 0.5.
    const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    const float tx = Smooth(fx - ix), tz = Smooth(fz - iz);
    const float a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
    const float c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

void HeightField::FlattenRoads(const std::vector<Road>& roads, float margin, float blend, float below) {
    for (int j = 0; j <= cells_; ++j)
        for (int i = 0; i <= cells_; ++i) {
            const float x = -half() + i * cellSize_, z = -half() + j * cellSize_;
            float best = std::numeric_limits<float>::infinity(), roadHeight = 0, halfWidth = 0;
            for (const Road& r : roads) {
                float d, h;
                Nearest(r, x, z, d, h);
                // Roads compete by distance to their edge, not their centre line: 6 m from a road
                // of half width 5 beats 4 m from one of half width 1.
                if (d - r.halfWidth < best - halfWidth) {
                    best = d;
                    roadHeight = h;
                    halfWidth = r.halfWidth;
                }
            }
            // Up to the margin this is zero or negative, so Smooth returns 0 and the ground lies
            // exactly `below` under the road. With half width 4, margin 1 and blend 8, a corner 9
            // m away has beyond = 4 and moves halfway. Without roads it is infinite and the corner
            // is left alone.
            const float beyond = best - halfWidth - margin;
            if (beyond >= blend) continue;
            float& g = h_[static_cast<std::size_t>(j * (cells_ + 1) + i)];
            g = (roadHeight - below) + (g - (roadHeight - below)) * Smooth(beyond / blend);
        }
}

float HeightField::SurfaceHeight(float x, float z) const {
    // Points outside the grid take the height of its edge. Stopping just short of cells_ puts the
    // far edge in the last cell, so that i + 1 is still a corner: 100 cells give i = 99 at most.
    const float fx = std::clamp((x + half()) / cellSize_, 0.0f, static_cast<float>(cells_) - 1e-4f);
    const float fz = std::clamp((z + half()) / cellSize_, 0.0f, static_cast<float>(cells_) - 1e-4f);
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float u = fx - i, v = fz - j;
    // The two triangles share h00 and h11, and each blends only its own three corners: u = 0.75, v
    // = 0.25 gives 0.25 h00 + 0.5 h10 + 0.25 h11.
    const float h00 = GridHeight(i, j), h10 = GridHeight(i + 1, j), h01 = GridHeight(i, j + 1), h11 = GridHeight(i + 1, j + 1);
    // Each cell is split along its (i, j)-(i + 1, j + 1) diagonal, as ToMesh builds it.
    if (u >= v) return h00 + (h10 - h00) * u + (h11 - h10) * v;
    return h00 + (h01 - h00) * v + (h11 - h01) * u;
}

MapMesh HeightField::ToMesh(float steepCos) const {
    MapMesh m;
    for (int j = 0; j <= cells_; ++j)
        for (int i = 0; i <= cells_; ++i) m.AddVertex({-half() + i * cellSize_, GridHeight(i, j), -half() + j * cellSize_});
    // Both submeshes exist even when no triangle is steep, so the material slots keep their
    // meaning.
    m.submeshes.resize(2);
    auto tri = [&](int a, int b, int c) {
        const Vector3& pa = m.vertices[static_cast<std::size_t>(a)];
        Vector3 n = Vector3::Cross(m.vertices[static_cast<std::size_t>(b)] - pa, m.vertices[static_cast<std::size_t>(c)] - pa);
        if (n.y < 0) {
            std::swap(b, c);
            n = -n;
        }
        // Cosine of the slope angle: with steepCos 0.8, triangles steeper than about 37 degrees go
        // to submesh 1. A triangle without area counts as level.
        const float cosSlope = n.magnitude() > 0 ? n.y / n.magnitude() : 1;
        m.AddTriangle(a, b, c, cosSlope < steepCos ? 1 : 0);
    };
    for (int j = 0; j < cells_; ++j)
        for (int i = 0; i < cells_; ++i) {
            const int a = j * (cells_ + 1) + i, b = a + 1, c = a + cells_ + 2, d = a + cells_ + 1;
            tri(a, b, c);
            tri(a, c, d);
        }
    return m;
}

namespace {
// Points along the road every `step` metres (the corners kept), with their heights.
std::vector<Vector3> Resample(const HeightField::Road& road, float step) {
    std::vector<Vector3> out;
    const std::size_t n = road.points.size();
    const std::size_t segments = road.closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
        const Vector3& a = road.points[s];
        const Vector3& b = road.points[(s + 1) % n];
        // Rounding up keeps pieces no longer than step: 12 m at step 5 makes 3 pieces of 4 m. Each
        // segment adds its start but not its end, so corners are not doubled.
        const int pieces = std::max(1, static_cast<int>(std::ceil((b - a).magnitude() / step)));
        for (int k = 0; k < pieces; ++k) out.push_back(Vector3::Lerp(a, b, static_cast<float>(k) / pieces));
    }
    // A closed road repeats its first point here, which lets callers join consecutive points
    // without a special case for the seam.
    out.push_back(road.closed ? road.points.front() : road.points.back());
    return out;
}

// Unit vector across the road (to its right) at point k.
Vector3 Across(const std::vector<Vector3>& p, std::size_t k, bool closed) {
    const std::size_t n = p.size();
    // On a closed road the first and last points coincide, so the neighbour is taken from beyond
    // the duplicate. Both ends then get the same direction and the strip meets without a gap.
    const Vector3 prev = k > 0 ? p[k - 1] : (closed ? p[n - 2] : p[k]);
    const Vector3 next = k + 1 < n ? p[k + 1] : (closed ? p[1] : p[k]);
    Vector3 along = next - prev;
    // Dropping the height keeps the cross-section level on a climb; a road heading +z gets +x as
    // its side.
    along.y = 0;
    along = along.normalized();
    return Vector3(along.z, 0, -along.x);
}
} // namespace

MapMesh RoadRibbon(const HeightField::Road& road, const HeightField& ground, float shoulder) {
    MapMesh m;
    m.submeshes.resize(2);
    const std::vector<Vector3> p = Resample(road, 5);
    const float offsets[4] = {-road.halfWidth - shoulder, -road.halfWidth, road.halfWidth, road.halfWidth + shoulder};
    for (std::size_t k = 0; k < p.size(); ++k) {
        const Vector3 side = Across(p, k, road.closed);
        for (int c = 0; c < 4; ++c) {
            // Taking the lower of road and ground keeps a shoulder from rising above the road:
            // with the road at 10, ground at 12 gives 9.9 and ground at 8 gives 7.9.
            Vector3 q = p[k] + side * offsets[c];
            // The shoulders end just under the ground beside the road.
            q.y = (c == 0 || c == 3) ? std::min(p[k].y, ground.SurfaceHeight(q.x, q.z)) - 0.1f : p[k].y;
            m.AddVertex(q);
        }
    }
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        // Each cross-section adds four vertices, so the next one starts 4 further on; the middle
        // strip is the road, submesh 0, and the outer two are shoulders.
        const int a = static_cast<int>(k * 4), b = a + 4;
        for (int c = 0; c < 3; ++c) m.AddQuadFacing(a + c, b + c, b + c + 1, a + c + 1, Vector3::up(), c == 1 ? 0 : 1);
    }
    return m;
}

MapMesh RoadLine(const HeightField::Road& road, float dash, float gap) {
    MapMesh m;
    const std::vector<Vector3> p = Resample(road, dash);
    float walked = 0;
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        const float len = (p[k + 1] - p[k]).magnitude();
        // The start of a piece decides for all of it: dash 3 and gap 6 on a straight 18 m road
        // draw the pieces at 0 and 9. Skipped pieces still add to walked, or the pattern would
        // stall in the first gap.
        const bool on = std::fmod(walked, dash + gap) < dash;
        walked += len;
        if (!on) continue;
        const Vector3 s0 = Across(p, k, road.closed) * 0.1f, s1 = Across(p, k + 1, road.closed) * 0.1f;
        const Vector3 lift(0, 0.03f, 0);
        const int a = m.AddVertex(p[k] - s0 + lift), b = m.AddVertex(p[k] + s0 + lift), c = m.AddVertex(p[k + 1] + s1 + lift),
                  d = m.AddVertex(p[k + 1] - s1 + lift);
        m.AddQuadFacing(a, b, c, d, Vector3::up());
    }
    return m;
}

/*
 * Builds an indexed triangle mesh of a car body from a loft's cross-sections, each triangle tagged
 * with the part that the panel rules give it. The constructor does the whole job: the build steps
 * append to shared vertex and face lists, which are only read afterwards. The shell has to come
 * first, because the end faces start from the first and last rings it records, and the normals
 * last, because they sum over all the faces. The pieces share no vertices with one another, so
 * shading stays sharp where they meet.
 */
#include "game/lab/BodyShell.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "game/lab/BodyPanelRules.h"

using engine::Mathf;
using engine::Vector3;
using Band = BodyLoft::Band;
using Place = BodyPanelRules::Place;

namespace {
constexpr int kEndColumns = 12;   // columns across the front and rear faces
constexpr int kFloorColumns = 4;
constexpr int kLinerSegments = 14;
constexpr float kArchGap = 0.07f;  // between tyre and arch
constexpr float kLinerDepth = 0.3f;

Vector3 Centre(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) { return (a + b + c + d) * 0.25f; }
} // namespace

BodyShell::BodyShell(const BodyLoft& loft, const std::vector<Wheel>& wheels) : loft_(loft) {
    BuildShell(wheels);
    BuildEnd(true);
    BuildEnd(false);
    BuildFloor();
    // A wheel entry has no sideways position and stands for a whole axle, so it gets a liner on
    // each side, the sign mirroring x.
    for (const Wheel& w : wheels) {
        BuildArchLiner(w, -1);
        BuildArchLiner(w, 1);
    }
    BuildInterior();
    ComputeNormals();
}

int BodyShell::AddVertex(const Vector3& p) {
    vertices_.push_back(p);
    return static_cast<int>(vertices_.size()) - 1;
}

// Callers only have to name the corners in order round the quad; each triangle is tested and
// turned on its own. If two neighbouring corners coincide, the triangle that still has area is
// kept.
void BodyShell::AddQuad(int a, int b, int c, int d, const Vector3& outward, BodyPart part) {
    auto tri = [&](int p0, int p1, int p2) {
        const Vector3 n = Vector3::Cross(vertices_[p1] - vertices_[p0], vertices_[p2] - vertices_[p0]);
        // The cross product is twice the triangle's area long, so this drops triangles under about
        // 5 square millimetres.
        if (n.sqrMagnitude() < 1e-10f) return;
        Face f;
        f.v[0] = p0;
        f.v[1] = p1;
        f.v[2] = p2;
        if (Vector3::Dot(n, outward) < 0) std::swap(f.v[1], f.v[2]);
        f.part = part;
        faces_.push_back(f);
    };
    tri(a, b, c);
    tri(a, c, d);
}

void BodyShell::BuildShell(const std::vector<Wheel>& wheels) {
    const BodyPanelRules rules(loft_);
    const float down = loft_.groundToOrigin();
    // Rows from the ring's start up to the top edge. Points past it are left alone, so an arch
    // never drags the bonnet, roof or deck along.
    const int sideRows = BodyLoft::kUnder + BodyLoft::kSide + BodyLoft::kGlasshouse;
    std::vector<std::vector<bool>> cut;
    for (float z : loft_.stations()) {
        std::vector<Vector3> ring = loft_.Ring(z);
        std::vector<bool> inside(ring.size(), false);
        // Wheel arches: points over a wheel move out to the arch, those below its centre to the
        // arch's front or rear edge (the arch is open to the ground).
        for (int j = 0; j < BodyLoft::kRing; ++j) {
            // Points j and kRing - 1 - j mirror each other, so both halves are tested by the left
            // half's row number.
            const int half = j <= BodyLoft::kHalf ? j : BodyLoft::kRing - 1 - j;
            if (half > sideRows) continue;
            Vector3& p = ring[j];
            for (const Wheel& w : wheels) {
                const float r = w.radius + kArchGap;
                // Adding `down` turns a body-frame y into a height above the ground, which is what
                // w.centre is measured in.
                const float dz = p.z - w.z, dy = p.y + down - w.centre;
                if (std::fabs(dz) >= r) continue;
                if (dy <= 0) {
                    // With a 0.3 m wheel r is 0.37, so a point 0.2 m ahead of the axle and below
                    // its centre slides to 0.37 m ahead and keeps its height.
                    p.z = w.z + (dz >= 0 ? r : -r);
                    inside[j] = true;
                } else if (dz * dz + dy * dy < r * r) {
                    // Scales the offset from the wheel's centre to length r: (0.12, 0.16) is 0.2
                    // long, so k = 1.85 and it becomes (0.222, 0.296), which is 0.37 long.
                    const float k = r / std::max(std::sqrt(dz * dz + dy * dy), 1e-4f);
                    p.z = w.z + dz * k;
                    p.y = w.centre + dy * k - down;
                    inside[j] = true;
                }
            }
        }
        std::vector<int> ids;
        for (const Vector3& p : ring) ids.push_back(AddVertex(p));
        rings_.push_back(std::move(ids));
        cut.push_back(std::move(inside));
    }
    for (std::size_t i = 0; i + 1 < rings_.size(); ++i) {
        for (int j = 0; j + 1 < BodyLoft::kRing; ++j) {
            const int a = rings_[i][j], b = rings_[i][j + 1], c = rings_[i + 1][j + 1], d = rings_[i + 1][j];
            // A cell is left out only when all four corners were moved. One with an unmoved corner
            // stays and stretches to the arch, which closes the skin up to the opening's edge.
            if (cut[i][j] && cut[i][j + 1] && cut[i + 1][j + 1] && cut[i + 1][j]) continue;
            const Band band = BodyLoft::BandOf(j);
            // Strip j lies between points j and j + 1, so its mirror starts at kRing - 2 - j, one
            // less than for points.
            const int half = j < BodyLoft::kHalf ? j : BodyLoft::kRing - 2 - j;
            const int k = half - BodyLoft::BandStart(band);
            const Vector3& pa = vertices_[a];
            // The crossed diagonals give the quad's own facing, so the shell's outside follows
            // from the order of ring points and stations; reversing either one would turn it
            // inside out.
            const Vector3 outward = Vector3::Cross(vertices_[c] - pa, vertices_[d] - vertices_[b]);
            const Vector3 centre = Centre(pa, vertices_[b], vertices_[c], vertices_[d]);
            AddQuad(a, b, c, d, outward, rules.Classify(centre, Place::Shell, band, k));
        }
    }
}

void BodyShell::BuildEnd(bool front) {
    const BodyPanelRules rules(loft_);
    const std::vector<int>& ring = front ? rings_.front() : rings_.back();
    const float dir = front ? 1.0f : -1.0f;
    // A grid across the end: row j joins ring point j on the left to its mirror on the right,
    // bulged out a little in the middle.
    std::vector<std::vector<int>> grid;
    for (int j = 0; j <= BodyLoft::kHalf; ++j) {
        // Copied, not referenced: AddVertex below can reallocate vertices_. The points already
        // include any arch shift, so the end's edge meets the shell's.
        const Vector3 l = vertices_[ring[j]], r = vertices_[ring[BodyLoft::kRing - 1 - j]];
        std::vector<int> row;
        for (int c = 0; c <= kEndColumns; ++c) {
            const float t = static_cast<float>(c) / kEndColumns;
            const float u = 2 * t - 1;
            Vector3 p = Vector3::Lerp(l, r, t);
            // The bulge is a parabola, zero at both sides and 4.5 cm in the middle; column 3 of 12
            // has u = -0.5 and moves out by about 3.4 cm.
            p.z += dir * 0.045f * (1 - u * u);
            row.push_back(AddVertex(p));
        }
        grid.push_back(std::move(row));
    }
    const Place place = front ? Place::FrontFace : Place::RearFace;
    for (int j = 0; j < BodyLoft::kHalf; ++j)
        for (int c = 0; c < kEndColumns; ++c) {
            const int a = grid[j][c], b = grid[j][c + 1], cc = grid[j + 1][c + 1], d = grid[j + 1][c];
            const Vector3 centre = Centre(vertices_[a], vertices_[b], vertices_[cc], vertices_[d]);
            const Band band = BodyLoft::BandOf(j);
            AddQuad(a, b, cc, d, Vector3(0, 0, dir), rules.Classify(centre, place, band, j - BodyLoft::BandStart(band)));
        }
}

void BodyShell::BuildFloor() {
    const BodyPanelRules rules(loft_);
    const float y = loft_.shape().sill - loft_.groundToOrigin();
    std::vector<std::vector<int>> grid;
    for (float z : loft_.stations()) {
        // The floor stops 12 cm short of the body's half width on each side: a half width of 0.85
        // puts the five columns at -0.73, -0.365, 0, 0.365 and 0.73.
        const float w = loft_.HalfWidth(z) - 0.12f;
        std::vector<int> row;
        for (int c = 0; c <= kFloorColumns; ++c) row.push_back(AddVertex({-w + 2 * w * c / kFloorColumns, y + 0.005f, z}));
        grid.push_back(std::move(row));
    }
    for (std::size_t i = 0; i + 1 < grid.size(); ++i)
        for (int c = 0; c < kFloorColumns; ++c) {
            const int a = grid[i][c], b = grid[i][c + 1], cc = grid[i + 1][c + 1], d = grid[i + 1][c];
            AddQuad(a, b, cc, d, Vector3::down(), rules.Classify(vertices_[a], Place::Under, Band::Under, 0));
        }
}

void BodyShell::BuildArchLiner(const Wheel& wheel, float side) {
    const BodyPanelRules rules(loft_);
    const float down = loft_.groundToOrigin();
    const float r = wheel.radius + kArchGap;
    const float sill = loft_.shape().sill;
    // The arch's outline: up the front edge from the sill, over the wheel, down the rear edge.
    std::vector<std::pair<float, float>> outline;  // (z, height)
    // The arc starts and ends at the wheel centre's height, so these extra points at the sill add
    // a straight drop at each end. That makes 17 points and 16 quads.
    outline.push_back({wheel.z + r, sill});
    for (int k = 0; k <= kLinerSegments; ++k) {
        const float a = Mathf::PI * static_cast<float>(k) / kLinerSegments;
        outline.push_back({wheel.z + r * std::cos(a), wheel.centre + r * std::sin(a)});
    }
    outline.push_back({wheel.z - r, sill});
    std::vector<int> outer, inner;
    for (const auto& [z, h] : outline) {
        // The width is read at each outline point, so the liner follows the body's taper. It runs
        // from 3 cm outside the half width to 30 cm inside it.
        const float w = loft_.HalfWidth(z);
        outer.push_back(AddVertex({side * (w + 0.03f), h - down, z}));
        inner.push_back(AddVertex({side * (w - kLinerDepth), h - down, z}));
    }
    for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
        const int a = outer[k], b = outer[k + 1], c = inner[k + 1], d = inner[k];
        const Vector3 centre = Centre(vertices_[a], vertices_[b], vertices_[c], vertices_[d]);
        // The seen side is the inside of the arch, so faces point at the axle line; x is the
        // quad's own, which keeps the direction square to the axle.
        const Vector3 toWheel = Vector3(centre.x, wheel.centre - down, wheel.z) - centre;
        AddQuad(a, b, c, d, toWheel, rules.Classify(centre, Place::Under, Band::Under, 0));
    }
}

void BodyShell::BuildInterior() {
    // A dark block below the window line over the cabin's stretch: what the glass shows inside.
    const BodyPanelRules rules(loft_);
    const CarBodyShape& s = loft_.shape();
    const float down = loft_.groundToOrigin();
    // The narrowest station inside the cabin sets the width, which keeps the block within the
    // sides. If no station falls there, the huge start value remains and no block is built.
    float halfWidth = 1e9f;
    for (float z : loft_.stations())
        if (s.cabin.Contains(z)) halfWidth = std::min(halfWidth, loft_.HalfWidth(z));
    if (halfWidth > 1e8f) return;
    const Vector3 lo(-(halfWidth - 0.1f), s.sill + 0.05f - down, s.cabin.rear);
    const Vector3 hi(halfWidth - 0.1f, s.shoulder - 0.1f - down, s.cabin.front);
    // Cells along the car are at most about 0.3 m long: a cabin from 0.9 to -1.4 is 2.3 m and gets
    // 8.
    const int cells[3] = {4, 2, std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / 0.3f)))};
    const Vector3 centre = (lo + hi) * 0.5f;
    // Each face: its normal axis and the two axes across it.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            std::vector<std::vector<int>> grid;
            for (int a = 0; a <= cells[u]; ++a) {
                std::vector<int> row;
                for (int b = 0; b <= cells[w]; ++b) {
                    float p[3];
                    p[axis] = sign < 0 ? lo[axis] : hi[axis];
                    p[u] = lo[u] + (hi[u] - lo[u]) * static_cast<float>(a) / static_cast<float>(cells[u]);
                    p[w] = lo[w] + (hi[w] - lo[w]) * static_cast<float>(b) / static_cast<float>(cells[w]);
                    row.push_back(AddVertex({p[0], p[1], p[2]}));
                }
                grid.push_back(std::move(row));
            }
            for (int a = 0; a < cells[u]; ++a)
                for (int b = 0; b < cells[w]; ++b) {
                    const int i0 = grid[a][b], i1 = grid[a + 1][b], i2 = grid[a + 1][b + 1], i3 = grid[a][b + 1];
                    const Vector3 c = Centre(vertices_[i0], vertices_[i1], vertices_[i2], vertices_[i3]);
                    // Seen from the block's centre, each cell's own centre lies outward, so one
                    // rule serves all six faces.
                    AddQuad(i0, i1, i2, i3, c - centre, rules.Classify(c, Place::Under, Band::Under, 0));
                }
        }
}

// The cross products are added unnormalized, so larger triangles weigh more in a shared vertex's
// normal.
void BodyShell::ComputeNormals() {
    normals_.assign(vertices_.size(), Vector3::zero());
    for (const Face& f : faces_) {
        const Vector3 n = Vector3::Cross(vertices_[f.v[1]] - vertices_[f.v[0]], vertices_[f.v[2]] - vertices_[f.v[0]]);
        for (int v : f.v) normals_[v] += n;
    }
    // Vertices that no face uses, such as those inside a cut arch, sum to zero and get an up
    // vector instead of a division by zero.
    for (Vector3& n : normals_) n = n.sqrMagnitude() > 1e-12f ? n.normalized() : Vector3::up();
}

#include "game/lab/BodyLoft.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/math/Mathf.h"

using engine::Mathf;
using engine::Vector3;

namespace {

constexpr float kStep = 0.075f;   // station spacing along the car
constexpr float kCorner = 0.09f;  // radius of the sill's rounded lower corner
constexpr float kRoofEdge = 0.07f;

// Linear through (z, value) points given front to rear (z falling); ends held.
template <typename P, typename F> float Along(const std::vector<P>& points, float z, F value) {
    assert(!points.empty());
    if (z >= points.front().z) return value(points.front());
    if (z <= points.back().z) return value(points.back());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const P& a = points[i - 1];
        const P& b = points[i];
        if (z <= a.z && z >= b.z) {
            const float span = a.z - b.z;
            const float t = span > 1e-6f ? (a.z - z) / span : 1.0f;
            return value(a) + (value(b) - value(a)) * t;
        }
    }
    return value(points.back());
}

} // namespace

BodyLoft::BodyLoft(const CarBodyShape& shape, float groundToOrigin) : shape_(shape), groundToOrigin_(groundToOrigin) {
    assert(shape.profile.size() >= 2 && !shape.plan.empty() && !shape.sections.empty());
    stations_.push_back(shape.profile.front().z);
    for (std::size_t i = 1; i < shape.profile.size(); ++i) {
        const float a = shape.profile[i - 1].z, b = shape.profile[i].z;
        const float span = a - b;
        const int steps = span < 0.05f ? 5 : std::max(1, static_cast<int>(std::ceil(span / kStep)));
        for (int k = 1; k <= steps; ++k) stations_.push_back(a - span * static_cast<float>(k) / static_cast<float>(steps));
    }
}

float BodyLoft::Top(float z) const {
    return Along(shape_.profile, z, [](const CarBodyShape::ProfilePoint& p) { return p.top; });
}
float BodyLoft::BedShare(float z) const {
    return Along(shape_.profile, z, [](const CarBodyShape::ProfilePoint& p) { return p.floor > 0 ? 1.0f : 0.0f; });
}
float BodyLoft::Floor(float z) const {
    // The floor of the nearest bed point (a step's closed end takes its open neighbour's floor).
    float best = 0, dist = 1e9f;
    for (const auto& p : shape_.profile)
        if (p.floor > 0 && std::fabs(p.z - z) < dist) {
            dist = std::fabs(p.z - z);
            best = p.floor;
        }
    return best;
}
float BodyLoft::HalfWidth(float z) const {
    return Along(shape_.plan, z, [](const CarBodyShape::PlanPoint& p) { return p.halfWidth; });
}
float BodyLoft::RoofWidth(float z) const {
    return Along(shape_.sections, z, [](const CarBodyShape::Section& p) { return p.roofWidth; });
}

BodyLoft::Band BodyLoft::BandOf(int segment) {
    const int j = segment < kHalf ? segment : kRing - 2 - segment;  // mirror the right half
    if (j < kUnder) return Band::Under;
    if (j < kUnder + kSide) return Band::Side;
    if (j < kUnder + kSide + kGlasshouse) return Band::Glasshouse;
    return Band::Top;
}

int BodyLoft::BandStart(Band b) {
    switch (b) {
    case Band::Under: return 0;
    case Band::Side: return kUnder;
    case Band::Glasshouse: return kUnder + kSide;
    case Band::Top: return kUnder + kSide + kGlasshouse;
    }
    return 0;
}

std::vector<Vector3> BodyLoft::Ring(float z) const {
    const float w = HalfWidth(z);
    const float top = Top(z);
    const float sill = shape_.sill;
    // The shoulder comes down where the top line is lower than the belt (the nose, a low tail).
    const float shoulder = std::min(shape_.shoulder, top - 0.05f);
    const float roofW = w * RoofWidth(z);
    const float edge = std::min(kRoofEdge, std::max(0.01f, (top - shoulder) * 0.4f));

    // Left half, as (half width, height) pairs from the sill to the top centre.
    std::vector<std::pair<float, float>> half;
    half.reserve(kHalf + 1);
    for (int k = 0; k <= kUnder; ++k) {
        const float a = -Mathf::PI * 0.5f * (1.0f - static_cast<float>(k) / kUnder);
        half.push_back({w - kCorner + kCorner * std::cos(a), sill + kCorner + kCorner * std::sin(a)});
    }
    for (int k = 1; k <= kSide; ++k) {
        const float t = static_cast<float>(k) / kSide;
        const float y = sill + kCorner + (shoulder - sill - kCorner) * t;
        half.push_back({w + 0.02f * std::sin(Mathf::PI * t), y});
    }
    const float edgeY = top - edge;
    for (int k = 1; k <= kGlasshouse; ++k) {
        const float t = static_cast<float>(k) / kGlasshouse;
        // Bowed out a little, and drawing in faster toward the top.
        const float x = w + (roofW - w) * std::pow(t, 1.4f) + 0.015f * std::sin(Mathf::PI * t);
        half.push_back({x, shoulder + (edgeY - shoulder) * t});
    }
    // The top: round over the edge, then a crowned roof (or bonnet, or boot deck) to the centre.
    std::vector<std::pair<float, float>> closed;
    const float flat = std::max(roofW - edge, 0.05f);
    for (int k = 1; k <= kTop; ++k) {
        if (k <= 2) {
            const float a = Mathf::PI * 0.25f * static_cast<float>(k);
            closed.push_back({roofW - edge + edge * std::cos(a), edgeY + edge * std::sin(a)});
        } else {
            const float t = static_cast<float>(k - 2) / (kTop - 2);
            const float x = flat * (1.0f - t);
            const float crown = 0.035f * (1.0f - (x / flat) * (x / flat));
            closed.push_back({x, top - 0.035f + crown});
        }
    }
    // Over the bed: across the rail, down the inner wall, across the floor. Rings on a step into
    // or out of the bed stay closed, shrinking with the top line, so the cab's back and the
    // tailgate are walls of nested sections, and the bed's own end walls join the last of them.
    if (BedShare(z) >= 0.999f) {
        const float floor = std::min(Floor(z), top - 0.1f);
        const float inner = std::max(roofW - 0.08f, 0.1f);
        closed = {{roofW - 0.03f, top}, {inner, top - 0.01f},        {inner, top - 0.12f}, {inner, floor + 0.05f},
                  {inner - 0.05f, floor}, {inner * 0.5f, floor}, {0, floor}};
    }
    half.insert(half.end(), closed.begin(), closed.end());
    assert(static_cast<int>(half.size()) == kHalf + 1);

    std::vector<Vector3> ring(kRing);
    const float down = groundToOrigin_;
    for (int j = 0; j <= kHalf; ++j) {
        ring[j] = Vector3(-half[j].first, half[j].second - down, z);
        ring[kRing - 1 - j] = Vector3(half[j].first, half[j].second - down, z);
    }
    ring[kHalf].x = 0;
    return ring;
}

#include "game/softbody/NewSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/TypeBuilder.h"
#include "game/softbody/YellowSphere.h"

ENGINE_REGISTER(NewSystem) { t.Field("yellowSpheres", &NewSystem::yellowSpheres); }

void NewSystem::Awake() {
    yellowSpheres.clear();
    for (YellowSphere* y : gameObject()->GetComponentsInChildren<YellowSphere>()) yellowSpheres.emplace_back(y);
}

namespace {
using V4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

// One bit per lane that is set (lane 0 in bit 0).
unsigned LaneBits(I4 set) {
#if defined(__SSE__)
    return static_cast<unsigned>(_mm_movemask_ps(std::bit_cast<__m128>(set)));
#else
    return (set[0] ? 1u : 0u) | (set[1] ? 2u : 0u) | (set[2] ? 4u : 0u) | (set[3] ? 8u : 0u);
#endif
}

// Travel past this (m) starts a fresh layout, so the floats the searches compare stay small.
constexpr double kTravelRestart = 64;
} // namespace

inline void NewSystem::RefreshPacked() {
    if (YellowSphere::positionWrites() != packedWrites_ || engine::SceneObject::treeChangeCount() != packedTree_ ||
        yellowSpheres.data() != packedData_ || yellowSpheres.size() != packedSize_)
        Repack();
}

void NewSystem::Repack() {
    packedWrites_ = YellowSphere::positionWrites();
    packedTree_ = engine::SceneObject::treeChangeCount();
    packedData_ = yellowSpheres.data();
    packedSize_ = yellowSpheres.size();
    // Rewritten in place: while the same markers come in the same order, each entry's old
    // position is still there to measure how far it moved.
    bool sameLayout = layout_ != 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < yellowSpheres.size(); ++i) {
        const YellowSphere* y = yellowSpheres[i].get();
        if (!y) continue;
        const engine::Vector3 p = y->localPosition;
        const std::uint64_t id = y->instanceId();
        if (k < x_.size()) {
            if (sameLayout && k < packedCount_ && index_[k] == static_cast<int>(i) && packedId_[k] == id) {
                const double dx = double(p.x) - x_[k], dy = double(p.y) - y_[k], dz = double(p.z) - z_[k];
                const double move2 = dx * dx + dy * dy + dz * dz;
                double& group = moved2_[k / 4];
                // A move to or from NaN is unbounded.
                group = move2 == move2 ? std::max(group, move2) : std::numeric_limits<double>::infinity();
            } else {
                sameLayout = false;
            }
            x_[k] = p.x;
            y_[k] = p.y;
            z_[k] = p.z;
            index_[k] = static_cast<int>(i);
            packedId_[k] = id;
        } else {
            sameLayout = false;
            x_.push_back(p.x);
            y_.push_back(p.y);
            z_.push_back(p.z);
            index_.push_back(static_cast<int>(i));
            packedId_.push_back(id);
        }
        ++k;
    }
    if (k != packedCount_) sameLayout = false;
    packedCount_ = k;
    // Whole groups of four, and whole fours of groups for the searches' skip test; padding lies
    // infinitely far and never wins.
    const std::size_t groups = (k + 3) / 4;
    const std::size_t slots = (groups + 3) / 4 * 4;
    const std::size_t padded = slots * 4;
    x_.resize(padded);
    y_.resize(padded);
    z_.resize(padded);
    index_.resize(padded);
    packedId_.resize(padded);
    for (std::size_t j = k; j < padded; ++j) {
        x_[j] = y_[j] = z_[j] = std::numeric_limits<float>::infinity();
        index_[j] = -1;
        packedId_[j] = 0;
    }
    if (sameLayout) {
        // Rounded up a little: the bound must never fall short of a real move.
        for (std::size_t g = 0; g < groups; ++g) {
            groupTravel_[g] += std::sqrt(moved2_[g]) * (1 + 1e-9);
            if (!(groupTravel_[g] <= kTravelRestart)) sameLayout = false;
        }
    }
    if (!sameLayout) {
        layout_ = ++nextLayout_;
        groupTravel_.assign(groups, 0.0);
    }
    travelUp_.assign(slots, 0.0f);
    for (std::size_t g = 0; g < groups; ++g) travelUp_[g] = static_cast<float>(groupTravel_[g] * (1 + 1e-6));
    moved2_.assign(groups, 0.0);
}

int NewSystem::NearestMarker(const engine::Vector3& at, float limit2, SearchMemo* memo) {
    RefreshPacked();
    const std::size_t groups = (packedCount_ + 3) / 4;
    const std::size_t slots = travelUp_.size();
    const float inf = std::numeric_limits<float>::infinity();
    // A group is skipped when its floor (how near it came at its last scan, less its markers'
    // travel and the search point's since) clears the last winner's distance now by far more
    // than the scan's float rounding (a few parts in 10^7): none of its markers can win or tie.
    bool remembered = memo && memo->layout == layout_ && memo->limit2 == limit2 && memo->winner >= 0 &&
                      memo->reach.size() == slots;
    double need = 0;
    if (remembered) {
        // The step in floats, rounded up by far more than their few roundings (parts in 10^7).
        const float mx = at.x - memo->at.x, my = at.y - memo->at.y, mz = at.z - memo->at.z;
        memo->path += double(std::sqrt(mx * mx + my * my + mz * mz)) * (1 + 2e-6);
        const std::size_t w = static_cast<std::size_t>(memo->winner);
        const float dx = at.x - x_[w], dy = at.y - y_[w], dz = at.z - z_[w];
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < limit2 && memo->path <= kTravelRestart) need = std::sqrt(double(d)) * (1 + 1e-5) + 1e-6 + memo->path;
        else remembered = false;
    }
    if (memo) {
        if (!remembered) {
            memo->layout = layout_;
            memo->limit2 = limit2;
            memo->path = 0;
            memo->reach.assign(slots, inf);
        }
        memo->at = at;
    }
    // Groups in order, lanes in order, the strictly nearest kept: the plain loop's answer, its
    // first on a tie. Each lane does the plain loop's float operations.
    const V4 ax = {at.x, at.x, at.x, at.x}, ay = {at.y, at.y, at.y, at.y}, az = {at.z, at.z, at.z, at.z};
    const V4 inf4 = {inf, inf, inf, inf};
    const double path = memo ? memo->path : 0;
    float best = limit2;
    int found = -1;
    float* reach = memo ? memo->reach.data() : nullptr;
    const double* travel = groupTravel_.data();
    const float* xs = x_.data();
    const float* ys = y_.data();
    const float* zs = z_.data();
    auto scan = [&](std::size_t g) __attribute__((always_inline)) {
        V4 px, py, pz;
        std::memcpy(&px, xs + 4 * g, sizeof px);
        std::memcpy(&py, ys + 4 * g, sizeof py);
        std::memcpy(&pz, zs + 4 * g, sizeof pz);
        const V4 dx = ax - px, dy = ay - py, dz = az - pz;
        V4 d = dx * dx + dy * dy + dz * dz;
        d = d == d ? d : inf4;  // a marker at NaN never wins
        const V4 half = __builtin_shufflevector(d, d, 2, 3, 0, 1);
        const V4 m2 = d < half ? d : half;
        const V4 m1 = __builtin_shufflevector(m2, m2, 1, 0, 3, 2);
        const float m = std::min(m2[0], m1[0]);
        if (m < best) {
            best = m;
            int lane = 0;
            while (d[lane] != m) ++lane;
            found = static_cast<int>(4 * g) + lane;
        }
        // Rounded down, to a float that never exceeds the bound; a group with no finite marker
        // is always scanned.
        if (reach)
            reach[g] = m < inf ? static_cast<float>((std::sqrt(double(m)) * (1 - 1e-6) + travel[g] + path) * (1 - 1e-6))
                               : -inf;
    };
    if (!remembered) {
        for (std::size_t g = 0; g < groups; ++g) scan(g);
    } else {
        // Four groups at a time: floor less travel against the need, both rounded the safe way
        // (each float a millionth off at most, past the subtraction's own rounding).
        const float needUp = static_cast<float>(need * (1 + 1e-6));
        const V4 need4 = {needUp, needUp, needUp, needUp};
        const std::size_t winnerGroup = static_cast<std::size_t>(memo->winner) / 4;
        const float* travelUp = travelUp_.data();
        for (std::size_t q = 0; q < slots; q += 4) {
            V4 r, t;
            std::memcpy(&r, reach + q, sizeof r);
            std::memcpy(&t, travelUp + q, sizeof t);
            unsigned pending = ~LaneBits(r - t > need4) & 15u;
            if (winnerGroup - q < 4) pending |= 1u << (winnerGroup - q);
            while (pending) {
                scan(q + static_cast<std::size_t>(__builtin_ctz(pending)));
                pending &= pending - 1;
            }
        }
    }
    if (memo) {
        memo->winner = found;
        if (found < 0) memo->layout = 0;
    }
    return found < 0 ? -1 : index_[static_cast<std::size_t>(found)];
}

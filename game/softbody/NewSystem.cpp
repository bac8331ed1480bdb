#include "game/softbody/NewSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/TypeBuilder.h"
#include "game/softbody/YellowSphere.h"

ENGINE_REGISTER(NewSystem) { t.Field("yellowSpheres", &NewSystem::yellowSpheres); }

void NewSystem::Awake() {
    yellowSpheres.clear();
    for (YellowSphere* y : gameObject()->GetComponentsInChildren<YellowSphere>()) yellowSpheres.emplace_back(y);
}

void NewSystem::RefreshPacked() {
    const std::uint64_t writes = YellowSphere::positionWrites();
    const std::uint64_t tree = engine::SceneObject::treeChangeCount();
    if (writes == packedWrites_ && tree == packedTree_ && yellowSpheres.data() == packedData_ &&
        yellowSpheres.size() == packedSize_)
        return;
    packedWrites_ = writes;
    packedTree_ = tree;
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
                double& group = moved2_[k / 4];
                group = std::max(group, dx * dx + dy * dy + dz * dz);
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
    // Whole groups of four; padding lies infinitely far and never wins.
    const std::size_t padded = (k + 3) / 4 * 4;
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
    const std::size_t groups = padded / 4;
    if (sameLayout) {
        // Rounded up a little: the bound must never fall short of a real move.
        for (std::size_t g = 0; g < groups; ++g) groupTravel_[g] += std::sqrt(moved2_[g]) * (1 + 1e-9);
    } else {
        layout_ = ++nextLayout_;
        groupTravel_.assign(groups, 0.0);
    }
    moved2_.assign(groups, 0.0);
}

int NewSystem::NearestMarker(const engine::Vector3& at, float limit2, SearchMemo* memo) {
    RefreshPacked();
    const std::size_t groups = x_.size() / 4;
    // A group is skipped when its floor (how near it came at its last scan, less its markers'
    // travel and the search point's since) clears the last winner's distance now by far more
    // than the scan's float rounding (a few parts in 10^7): none of its markers can win or tie.
    bool remembered = memo && memo->layout == layout_ && memo->limit2 == limit2 && memo->winner >= 0 &&
                      memo->reach.size() == groups;
    double need = 0;
    if (remembered) {
        const double mx = double(at.x) - memo->at.x, my = double(at.y) - memo->at.y, mz = double(at.z) - memo->at.z;
        memo->path += std::sqrt(mx * mx + my * my + mz * mz) * (1 + 1e-9);
        const std::size_t w = static_cast<std::size_t>(memo->winner);
        const float dx = at.x - x_[w], dy = at.y - y_[w], dz = at.z - z_[w];
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < limit2) need = std::sqrt(double(d)) * (1 + 1e-5) + 1e-6 + memo->path;
        else remembered = false;
    }
    if (memo) {
        if (!remembered) {
            memo->layout = layout_;
            memo->limit2 = limit2;
            memo->path = 0;
            memo->reach.assign(groups, 0.0);
        }
        memo->at = at;
    }
    // Groups in order, lanes in order, the strictly nearest kept: the plain loop's answer, its
    // first on a tie. Each lane does the plain loop's float operations.
    using V4 = float __attribute__((vector_size(16)));
    const float inf = std::numeric_limits<float>::infinity();
    const V4 ax = {at.x, at.x, at.x, at.x}, ay = {at.y, at.y, at.y, at.y}, az = {at.z, at.z, at.z, at.z};
    const V4 inf4 = {inf, inf, inf, inf};
    const double path = memo ? memo->path : 0;
    const std::size_t winnerGroup = remembered ? static_cast<std::size_t>(memo->winner) / 4 : groups;
    float best = limit2;
    int found = -1;
    double* reach = memo ? memo->reach.data() : nullptr;
    const double* travel = groupTravel_.data();
    const float* xs = x_.data();
    const float* ys = y_.data();
    const float* zs = z_.data();
    for (std::size_t g = 0; g < groups; ++g) {
        if (remembered && g != winnerGroup && reach[g] - travel[g] > need) continue;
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
        if (reach) reach[g] = (m < inf ? std::sqrt(double(m)) * (1 - 1e-6) : -inf) + travel[g] + path;
    }
    if (memo) {
        memo->winner = found;
        if (found < 0) memo->layout = 0;
    }
    return found < 0 ? -1 : index_[static_cast<std::size_t>(found)];
}

#include "game/softbody/NewSystem.h"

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
    x_.clear();
    y_.clear();
    z_.clear();
    index_.clear();
    for (std::size_t i = 0; i < yellowSpheres.size(); ++i) {
        const YellowSphere* y = yellowSpheres[i].get();
        if (!y) continue;
        x_.push_back(y->localPosition.x);
        y_.push_back(y->localPosition.y);
        z_.push_back(y->localPosition.z);
        index_.push_back(static_cast<int>(i));
    }
    // Whole groups of four for the search.
    while (x_.size() % 4 != 0) {
        x_.push_back(std::numeric_limits<float>::quiet_NaN());
        y_.push_back(std::numeric_limits<float>::quiet_NaN());
        z_.push_back(std::numeric_limits<float>::quiet_NaN());
        index_.push_back(-1);
    }
}

int NewSystem::NearestMarker(const engine::Vector3& at, float limit2) {
    RefreshPacked();
    // Four markers at a time: each lane does the same float operations as one by one and keeps
    // its first strictly nearest; of the lanes the nearest wins, the lower index on a tie, so the
    // answer is the one of a plain loop. Padding lanes hold NaN and never win.
    using V4 = float __attribute__((vector_size(16)));
    using I4 = std::int32_t __attribute__((vector_size(16)));
    const std::size_t n = x_.size();
    const float* xs = x_.data();
    const float* ys = y_.data();
    const float* zs = z_.data();
    const V4 ax = {at.x, at.x, at.x, at.x}, ay = {at.y, at.y, at.y, at.y}, az = {at.z, at.z, at.z, at.z};
    V4 best = {limit2, limit2, limit2, limit2};
    I4 bestAt = {-1, -1, -1, -1};
    I4 at4 = {0, 1, 2, 3};
    const I4 four = {4, 4, 4, 4};
    for (std::size_t i = 0; i < n; i += 4) {
        V4 px, py, pz;
        std::memcpy(&px, xs + i, sizeof px);
        std::memcpy(&py, ys + i, sizeof py);
        std::memcpy(&pz, zs + i, sizeof pz);
        const V4 dx = ax - px, dy = ay - py, dz = az - pz;
        const V4 d = dx * dx + dy * dy + dz * dz;
        const I4 nearer = d < best;
        best = nearer ? d : best;
        bestAt = nearer ? at4 : bestAt;
        at4 += four;
    }
    int found = -1;
    float m = limit2;
    for (int lane = 0; lane < 4; ++lane) {
        if (bestAt[lane] < 0) continue;
        if (best[lane] < m || (best[lane] == m && found >= 0 && bestAt[lane] < found)) {
            m = best[lane];
            found = bestAt[lane];
        }
    }
    return found < 0 ? -1 : index_[static_cast<std::size_t>(found)];
}

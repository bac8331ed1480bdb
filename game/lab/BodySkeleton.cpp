/*
 * Places rows of named bones on a loft's surface and finds the four that pull on a given point. A
 * bone's position in the list is its identity: the weights refer to it by index, so whoever builds
 * bone or bind pose arrays must keep this order.
 */
#include "game/lab/BodySkeleton.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

using engine::Vector3;

namespace {
constexpr float kSpacing = 0.4f;
// Rounds a weight to four decimals, as the mesh file keeps it.
float Round4(float f) { return std::round(f * 10000.0f) / 10000.0f; }
} // namespace

BodySkeleton::BodySkeleton(const BodyLoft& loft) {
    const float front = loft.front() - 0.06f, rear = loft.rear() + 0.06f;
    // Rounds to the nearest whole number of gaps, at least six, then adds one for the far end.
    // Ends at 2.275 and -2.275 leave 4.43 m, so 11 gaps and 12 stations.
    const int count = std::max(6, static_cast<int>(std::lround((front - rear) / kSpacing))) + 1;
    struct Slot {
        const char* name;
        int point;  // on the left half of the ring
    };
    const Slot slots[] = {{"Sill", BodyLoft::kUnder},
                          {"Side", BodyLoft::kUnder + BodyLoft::kSide / 2},
                          {"Shoulder", BodyLoft::kUnder + BodyLoft::kSide},
                          {"Edge", BodyLoft::kUnder + BodyLoft::kSide + BodyLoft::kGlasshouse}};
    for (int i = 0; i < count; ++i) {
        const float z = front + (rear - front) * static_cast<float>(i) / static_cast<float>(count - 1);
        const std::vector<Vector3> ring = loft.Ring(z);
        char station[16];
        std::snprintf(station, sizeof station, "Bone%02d_", i);
        for (const Slot& s : slots) {
            bones_.push_back({std::string(station) + s.name + "L", ring[s.point]});
            bones_.push_back({std::string(station) + s.name + "R", ring[BodyLoft::kRing - 1 - s.point]});
        }
        bones_.push_back({std::string(station) + "Top", ring[BodyLoft::kHalf]});
    }
}

engine::BoneWeight BodySkeleton::WeightsAt(const Vector3& p) const {
    std::array<std::pair<float, int>, 4> best;
    best.fill({1e30f, 0});
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        const float d = (bones_[i].position - p).sqrMagnitude();
        // `best` stays sorted, so its last entry is the one to beat; on a tie with it the earlier
        // bone stays.
        if (d >= best[3].first) continue;
        best[3] = {d, static_cast<int>(i)};
        std::sort(best.begin(), best.end());
    }
    float w[4], sum = 0;
    // The added 0.01 keeps a bone lying exactly on the point finite. One bone at distance 0 and
    // three at 0.3 m give 100, 10, 10 and 10, so about 0.7692 and 0.0769 after the division below.
    for (int k = 0; k < 4; ++k) sum += w[k] = 1.0f / (best[k].first + 0.01f);
    for (float& x : w) x = Round4(x / sum);
    engine::BoneWeight bw;
    bw.boneIndex0 = best[0].second;
    bw.boneIndex1 = best[1].second;
    bw.boneIndex2 = best[2].second;
    bw.boneIndex3 = best[3].second;
    bw.weight0 = w[0];
    bw.weight1 = w[1];
    bw.weight2 = w[2];
    bw.weight3 = w[3];
    return bw;
}

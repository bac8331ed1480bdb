#pragma once
// The broadphase leaves that each of a step's swept boxes meets (engine/physics only).
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace engine {

// The boxes the fast bodies' spheres sweep out in one step, and for each the tree leaves it meets.
// Boxes are walked down the trees in groups: a node is fetched once for its group and tested
// against all the group's boxes still in play at once, not once per box.
class SweepLeaves {
public:
    // Forgets every box (the storage stays for the next step).
    void Clear();
    // Adds the box [lo, hi] (world, m) as number size(); a box with a NaN corner meets nothing.
    void Add(const btVector3& lo, const btVector3& hi);
    int size() const { return count_; }

    // Finds, for every box, the leaves of the broadphase's trees it meets. Each box's leaves come
    // in the order of a depth-first walk of the moving tree and then the resting one, second child
    // before first, as a walk for that box alone would meet them.
    void Find(const btDbvtBroadphase& broadphase);
    // The leaves box i meets, as of the last Find.
    std::span<btBroadphaseProxy* const> Of(int i) const {
        return {leaves_.data() + first_[i], leaves_.data() + first_[i + 1]};
    }

private:
    using Mask = std::uint32_t;  // one bit per box of a group
    static constexpr int kGroup = 32;
    // Bit k set when box k of group g meets the volume, of those set in `live`.
    Mask Meet(int g, const btDbvtVolume& v, Mask live) const;
    void Walk(int g, const btDbvtNode* root);

    // Four boxes side by side, each coordinate of the four in a row, as the walk tests them.
    struct alignas(16) Quad {
        float lo[3][4] = {}, hi[3][4] = {};
    };
    int count_ = 0;
    std::vector<Quad> quads_;  // box i in quad i / 4, column i % 4; group g from quad g * kGroup / 4
    std::vector<std::pair<const btDbvtNode*, Mask>> stack_;
    std::vector<std::pair<int, btBroadphaseProxy*>> met_;  // (box, leaf) in walk order
    std::vector<int> first_;                               // box i's leaves start at first_[i]
    std::vector<btBroadphaseProxy*> leaves_;
    std::vector<int> cursor_;  // where the next leaf of each box goes while they are sorted
};

} // namespace engine

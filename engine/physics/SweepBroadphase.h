#pragma once
// Bullet's dynamic-tree broadphase with leaner box updates and the counters of our
// continuous-collision sweeps (engine/physics only).
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/IndexedPairCache.h"

namespace engine {

// The world's own sweep phases (see SleepAwareWorld) walk its trees for the objects a moving sphere
// may meet in its step (SweepLeaves) and count their candidates here. Moved boxes are refitted as
// Bullet does, with a leaner walk for their new overlaps.
class SweepBroadphase : public btDbvtBroadphase {
public:
    // The pair cache stays the caller's and must outlive the broadphase.
    explicit SweepBroadphase(IndexedPairCache* pairCache) : btDbvtBroadphase(pairCache), cache_(pairCache) {
        leafStack_.resize(128);
    }
    // Bullet's update of a moved box, step for step, with a leaner walk of the trees for the
    // overlaps of a box that left its fattened leaf (the same overlaps, met in the same order).
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;
    // Takes the proxy out and puts it back with the box [aabbMin, aabbMax] and the given group and
    // mask, as destroyProxy followed by createProxy would: its pairs dropped in Bullet's order, a
    // new id, a fresh leaf of the exact box, the new overlaps offered in the same order. The proxy
    // object itself is kept. The filter's answers for this proxy may have changed only against
    // `changed`'s proxy: the others' earlier answers (cached or refused) are reused, unless the
    // group or mask changed. `changed` null asks the filter about every overlap.
    void Reinsert(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, int group, int mask,
                  btDispatcher* dispatcher, const void* changed);

    // Off: every candidate goes to the exact test, none is left out by the cheap bound first.
    bool prune = true;
    std::int64_t candidates = 0;  // sweep candidates seen
    std::int64_t pruned = 0;      // of which left out

private:
    IndexedPairCache* cache_;
    // Offers the cache every leaf of the tree whose box meets the leaf's, as Bullet's tree-against-
    // tree walk does when one side is a single leaf: depth first, second child first.
    void CollideLeaf(const btDbvtNode* root, const btDbvtNode* leaf);
    // Calls offer(proxy) for every such leaf, in that order.
    template <class Offer>
    void ForEachOverlap(const btDbvtNode* root, const btDbvtNode* leaf, Offer&& offer);
    std::vector<const btDbvtNode*> leafStack_;
    std::vector<btBroadphaseProxy*> accepted_;  // a reinserted proxy's partners before
    // accepted_ as an open-addressing set (nullptr: empty), so each overlap is looked up at once.
    void MarkAccepted();
    bool WasAccepted(const btBroadphaseProxy* p) const;
    std::size_t AcceptedHome(const btBroadphaseProxy* p) const;
    std::vector<const btBroadphaseProxy*> acceptedSet_;
    std::size_t acceptedMask_ = 0;
    int acceptedShift_ = 64;
};

// One sweep: a sphere of radius `reach` moving from `from` to `to`, with what every candidate's
// bound needs worked out once.
struct SweepProbe {
    SweepProbe(const btVector3& from, const btVector3& to, btScalar reach);
    btVector3 from, motion;
    btScalar reach, travel;
    btScalar slack;  // float room for our numbers and Bullet's, growing with the distance from the origin
};

// True when the swept sphere cannot come within touching distance of the object in its step, so
// no test of its shapes, ours or Bullet's time-of-impact search, would report a hit.
bool SweepCannotReach(const SweepProbe& sweep, const btCollisionObject& object);

} // namespace engine

#pragma once
// Bullet's dynamic-tree broadphase with cheaper continuous-collision sweeps and box updates
// (engine/physics only).
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace engine {

// During the world's sweep phases (see SleepAwareWorld) every ray test is the sweep of a moving
// body's sphere, and every candidate it finds goes to Bullet's time-of-impact search: a GJK run
// that, for most candidates, only learns that the sphere cannot get there within the step. This
// broadphase leaves out, before that search, the candidates that provably stay out of reach, with
// margins that keep every answer of the search the same. Moved boxes are refitted as Bullet does,
// with a leaner walk for their new overlaps.
class SweepBroadphase : public btDbvtBroadphase {
public:
    // The pair cache stays the caller's and must outlive the broadphase.
    explicit SweepBroadphase(btOverlappingPairCache* pairCache) : btDbvtBroadphase(pairCache) { leafStack_.reserve(128); }
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    // Bullet's update of a moved box, step for step, with a leaner walk of the trees for the
    // overlaps of a box that left its fattened leaf (the same overlaps, met in the same order).
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;

    // True while the world runs its sweeps (set by SleepAwareWorld).
    bool sweeping = false;
    // Off: every candidate goes to the search, as in plain Bullet.
    bool prune = true;
    std::int64_t candidates = 0;  // sweep candidates seen
    std::int64_t pruned = 0;      // of which left out

private:
    // Offers the cache every leaf of the tree whose box meets the leaf's, as Bullet's tree-against-
    // tree walk does when one side is a single leaf: depth first, second child first.
    void CollideLeaf(const btDbvtNode* root, const btDbvtNode* leaf);
    std::vector<const btDbvtNode*> leafStack_;
};

// One sweep: a sphere moving from `from` to `to` whose cast box is ±reach (the sphere's radius plus
// the room Bullet gives its rotation), with what every candidate's test needs worked out once.
struct SweepProbe {
    SweepProbe(const btVector3& from, const btVector3& to, btScalar reach);
    btVector3 from, motion;
    btScalar reach, travel;
    btScalar slack;  // float room for our numbers and Bullet's, growing with the distance from the origin
};

// True when the swept sphere cannot come within touching distance of the object in Bullet's
// conservative-advancement search, so the search would report no hit.
bool SweepCannotReach(const SweepProbe& sweep, const btCollisionObject& object);

} // namespace engine

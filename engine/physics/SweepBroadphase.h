#pragma once
// Bullet's dynamic-tree broadphase with the candidate walk of our continuous-collision sweeps
// (engine/physics only).
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace engine {

// The world's own sweep phases (see SleepAwareWorld) ask this broadphase for the objects a moving
// sphere may meet in its step: the tree leaves its cast box crosses, walked as Bullet's own ray test
// walks them, without a callback object per sweep.
class SweepBroadphase : public btDbvtBroadphase {
public:
    SweepBroadphase() { stack_.reserve(256); }

    // Calls visit(proxy) for every leaf whose box, grown by the cast box [lo, hi] (about the
    // centre), the segment from → to crosses; both trees, in Bullet's order. visit returns false to
    // end the walk.
    template <class Visit>
    void ForEachOnSweep(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi, Visit&& visit);

    // Off: every candidate goes to the exact test, none is left out by the cheap bound first.
    bool prune = true;
    std::int64_t candidates = 0;  // sweep candidates seen
    std::int64_t pruned = 0;      // of which left out

private:
    std::vector<const btDbvtNode*> stack_;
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

template <class Visit>
void SweepBroadphase::ForEachOnSweep(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
                                     Visit&& visit) {
    // The ray's numbers as Bullet's sweep callback sets them up.
    const btVector3 path = to - from;
    const btVector3 dir = path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
    btVector3 inverse;
    unsigned signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        signs[i] = inverse[i] < 0;
    }
    const btScalar lambdaMax = dir.dot(path);
    for (btDbvt& set : m_sets) {
        if (!set.m_root) continue;
        stack_.clear();
        stack_.push_back(set.m_root);
        while (!stack_.empty()) {
            const btDbvtNode* node = stack_.back();
            stack_.pop_back();
            const btVector3 bounds[2] = {node->volume.Mins() - hi, node->volume.Maxs() - lo};
            btScalar tmin = 1;
            if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax)) continue;
            if (node->isinternal()) {
                stack_.push_back(node->childs[0]);
                stack_.push_back(node->childs[1]);
            } else if (!visit(static_cast<btBroadphaseProxy*>(node->data))) {
                return;
            }
        }
    }
}

} // namespace engine

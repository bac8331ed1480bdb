/*
 * Decides for Bullet whether a pair needs contact work: the cheap sleep test comes first, so a
 * list is searched only when at least one object is active.
 */
#include "engine/physics/JointAwareDispatcher.h"

namespace engine {

bool JointAwareDispatcher::Joined(const btCollisionObject& a, const btCollisionObject& b) {
    // With 40 entries on a and 1 on b, b's list is searched for a.
    const bool aShorter = a.getNumObjectsWithoutCollision() <= b.getNumObjectsWithoutCollision();
    // Bullet reads the lists through a non-const accessor only; nothing is written here.
    auto& list = const_cast<btCollisionObject&>(aShorter ? a : b);
    const btCollisionObject* other = aShorter ? &b : &a;
    for (int i = 0, n = list.getNumObjectsWithoutCollision(); i < n; ++i)
        if (list.getObjectWithoutCollision(i) == other) return true;
    return false;
}

bool JointAwareDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    if (!body0->isActive() && !body1->isActive()) return false;
    return !Joined(*body0, *body1);
}

} // namespace engine

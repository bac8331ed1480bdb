#pragma once
// Bullet's collision dispatcher with a cheaper test of whether a pair's bodies are joined
// (engine/physics only).
#include <btBulletCollisionCommon.h>

namespace engine {

// A joint that switches off collisions between its two bodies puts each body on the other's list
// of objects not to collide with. Bullet asks, for every pair every step, whether either body is
// on the other's list, searching both lists; a car body carries one entry per node joint, so each
// of its pairs walked them all. The lists hold each other's entries alike, so searching the
// shorter one alone gives the same answer: a node's single entry, for a node against a car body.
class JointAwareDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    // False when both objects sleep or a joint between them switched their collisions off.
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;

    // Whether the two objects are on each other's lists (searching the shorter one).
    static bool Joined(const btCollisionObject& a, const btCollisionObject& b);
};

} // namespace engine

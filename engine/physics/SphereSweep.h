#pragma once
// Time of impact of a moving sphere against the shapes bodies are made of (engine/physics only).
#include <btBulletCollisionCommon.h>

namespace engine {

// A sphere's centre moving in a straight line from `from` by `motion` in one step (t from 0 to 1),
// and how near it may come to a shape's surface before that counts as a hit (`reach`, metres).
// Each test finds the first t at which the centre comes within reach of the shape, a little early
// rather than late, and the surface normal there (toward the centre). A touch counts only when the
// centre closes on the surface by more than `allowed` (m) over the step: a graze or a parting is
// no hit. Convex shapes are tested by advancing along the distance, which never overshoots the
// first touch: the distance from a moving point to a convex set is convex in time.
struct SphereSweep {
    btVector3 from, motion;
    btScalar reach;
    btScalar allowed;

    struct Hit {
        btScalar t = 1;
        btVector3 normal{0, 0, 0}, point{0, 0, 0};
    };

    // Against a shape at `pose`; false when the centre stays out of reach until `tMax` (at most 1),
    // and for shapes it cannot test (`tested` is then false).
    bool Shape(const btCollisionShape& shape, const btTransform& pose, btScalar tMax, Hit& hit, bool& tested) const;

    // The same in the shape's own frame (the sweep given there too).
    bool Sphere(btScalar radius, btScalar tMax, Hit& hit) const;
    bool Box(const btVector3& core, btScalar rounding, btScalar tMax, Hit& hit) const;  // core half extents
    bool Capsule(int axis, btScalar halfHeight, btScalar radius, btScalar tMax, Hit& hit) const;
    bool Triangle(const btVector3& a, const btVector3& b, const btVector3& c, btScalar margin, btScalar tMax, Hit& hit) const;
    // Against every triangle of a mesh near the path.
    bool Mesh(const btConcaveShape& mesh, btScalar tMax, Hit& hit) const;

    // Whether the centre's path until tMax comes within reach of the box [lo, hi] (same frame).
    bool MayReach(const btVector3& lo, const btVector3& hi, btScalar tMax) const;

    // This sweep seen from a frame at `pose`.
    SphereSweep In(const btTransform& pose) const;
    // How near the centre may come to a core shape rounded by `rounding` (m).
    btScalar Reach(btScalar rounding) const;
};

} // namespace engine

#pragma once
// Bullet's convex pair algorithm with a cheap distance bound first, for spheres, boxes and convex
// hulls (engine/physics only).
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Node spheres meet the boxes and hull parts of other cars by the thousand each step, and most of
// those meetings are only overlaps of bounding boxes: GJK then learns, at the cost of several
// support searches over a hull, that the two are farther apart than the contact threshold. This
// algorithm first bounds their distance from below and, when even that bound is out of reach,
// does what Bullet does when GJK finds nothing: it keeps the pair's manifold and refreshes its old
// points. Otherwise Bullet's algorithm runs as is, so every contact stays the same.
//
// It makes and owns the manifold itself (Bullet's makes its own on the first call, which this
// one may skip), at the same moment Bullet would: the call that follows the algorithm's creation.
// (A compound without its tree of children would make every child's algorithm ahead of time;
// the world's compounds all have their tree.)
// For a sphere against a box or a hull, and for boxes and hulls against hulls (two boxes keep
// Bullet's box algorithm).
//
// Pairs whose colliders the world's rules keep apart (layers, ignored pairs: a node against another
// car's hull, inside that car's body) are not searched at all: their points would be thrown away
// by the solver and by the contact reports. The world takes a pair out and back in whenever those
// rules change for it, which starts its manifold afresh, so no skipped point is ever missed.
class ConvexPairAlgorithm : public btConvexConvexAlgorithm {
public:
    struct CreateFunc : public btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
        btGjkEpaPenetrationDepthSolver depthSolver;  // stateless, as the default configuration's
        PhysicsWorld::Impl* world = nullptr;          // the world whose rules say which pairs interact (none: all)
    };

    // `shared`: the manifold of an enclosing algorithm, or null to make one of its own. `world`: as
    // the create function's.
    ConvexPairAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, btConvexPenetrationDepthSolver* depthSolver, PhysicsWorld::Impl* world);
    ~ConvexPairAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // True when the point `p` (in the shape's own frame) is provably farther than `reach` (m) from
    // the core of `convex` (a box or a convex hull; the core is the shape without its margin).
    // False when it may be nearer, or the shape is of another kind. `axis`: a unit direction in the
    // shape's frame that separated the two before (zero for none); updated to a better one.
    static bool PointOutOfReach(const btVector3& p, const btConvexShape& convex, btScalar reach, btVector3& axis);

    // True when the cores of `a` and `b` (placed by `ta` and `tb`) are provably farther apart than
    // `reach` (m). `axis`: as above, in a's frame.
    static bool ShapesOutOfReach(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                                 btScalar reach, btVector3& axis);

private:
    btVector3 axis_{0, 0, 0};  // last separating direction found, in the frame of the hull or box (of body0's, for two)
    btPersistentManifold* manifold_ = nullptr;
    PhysicsWorld::Impl* world_;  // owns the dispatcher, so outlives every algorithm
    bool ownsManifold_ = false;
};

} // namespace engine

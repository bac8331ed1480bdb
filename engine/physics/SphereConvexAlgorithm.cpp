#include "engine/physics/SphereConvexAlgorithm.h"

namespace engine {

namespace {
// Room left for rounding between these bounds and GJK's own distance (m).
constexpr btScalar kSlack = 1e-3f;

// Squared distance from p to the box [lo, hi] (0 inside).
btScalar BoxDistance2(const btVector3& p, const btVector3& lo, const btVector3& hi) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar below = lo[i] - p[i], above = p[i] - hi[i];
        if (below > 0) d2 += below * below;
        else if (above > 0) d2 += above * above;
    }
    return d2;
}

// How far p lies beyond the shape's supporting plane of unit normal n: a lower bound of its
// distance to the shape. `s` gets the supporting point.
btScalar BeyondSupport(const btConvexShape& shape, const btVector3& p, const btVector3& n, btVector3& s) {
    s = shape.localGetSupportingVertexWithoutMargin(n);
    return n.dot(p - s);
}
} // namespace

btCollisionAlgorithm* SphereConvexAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                  const btCollisionObjectWrapper* body0,
                                                                                  const btCollisionObjectWrapper* body1) {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereConvexAlgorithm));
    return new (mem) SphereConvexAlgorithm(ci.m_manifold, ci, body0, body1, &depthSolver);
}

// Bullet's algorithm is handed the manifold up front and never owns it: this one does, with the
// releasing and refreshing that go with owning.
SphereConvexAlgorithm::SphereConvexAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                                             const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                             btConvexPenetrationDepthSolver* depthSolver)
    : btConvexConvexAlgorithm(shared ? shared : ci.m_dispatcher1->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject()), ci,
                              body0, body1, depthSolver, 0, 3),
      manifold_(const_cast<btPersistentManifold*>(getManifold())),
      ownsManifold_(shared == nullptr) {}

SphereConvexAlgorithm::~SphereConvexAlgorithm() {
    if (ownsManifold_) m_dispatcher->releaseManifold(manifold_);
}

void SphereConvexAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (ownsManifold_) manifolds.push_back(manifold_);
}

bool SphereConvexAlgorithm::OutOfReach(const btVector3& p, const btConvexShape& convex, btScalar reach, btVector3& axis) {
    if (convex.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        // The distance to the core box itself.
        const btVector3& half = static_cast<const btBoxShape&>(convex).getHalfExtentsWithoutMargin();
        return BoxDistance2(p, -half, half) > reach * reach;
    }
    if (convex.getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) return false;
    // The hull's box in its own frame (margin included, and once more) holds the hull.
    btVector3 lo, hi;
    convex.getAabb(btTransform::getIdentity(), lo, hi);
    if (BoxDistance2(p, lo, hi) > reach * reach) return true;
    // Supporting planes: the last separating one, then the one facing p from the box's centre.
    btVector3 s;
    if (!axis.isZero() && BeyondSupport(convex, p, axis, s) > reach) return true;
    btVector3 n = p - (lo + hi) * btScalar(0.5);
    if (n.length2() < SIMD_EPSILON) return false;
    n.normalize();
    if (BeyondSupport(convex, p, n, s) > reach) {
        axis = n;
        return true;
    }
    // Then the one facing p from the point that plane touched.
    n = p - s;
    if (n.length2() < SIMD_EPSILON) return false;
    n.normalize();
    if (BeyondSupport(convex, p, n, s) > reach) {
        axis = n;
        return true;
    }
    return false;
}

void SphereConvexAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                             const btDispatcherInfo& info, btManifoldResult* result) {
    const bool sphereFirst = body0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* sphere = sphereFirst ? body0 : body1;
    const btCollisionObjectWrapper* convex = sphereFirst ? body1 : body0;
    const auto& shape = *static_cast<const btConvexShape*>(convex->getCollisionShape());
    // GJK adds a point only at a distance within the manifold's breaking threshold.
    const btScalar reach = sphere->getCollisionShape()->getMargin() + shape.getMargin() + manifold_->getContactBreakingThreshold() + kSlack;
    const btVector3 p = convex->getWorldTransform().invXform(sphere->getWorldTransform().getOrigin());
    if (OutOfReach(p, shape, reach, axis_)) {
        result->setPersistentManifold(manifold_);
    } else {
        btConvexConvexAlgorithm::processCollision(body0, body1, info, result);
    }
    if (ownsManifold_) result->refreshContactPoints();
}

} // namespace engine

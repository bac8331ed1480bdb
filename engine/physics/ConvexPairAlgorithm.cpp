#include "engine/physics/ConvexPairAlgorithm.h"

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

// The gap between a and b along the unit world direction n (from a toward b): a lower bound of
// their distance. `sa` and `sb` get the two supporting points, in world space.
btScalar GapAlong(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb, const btVector3& n,
                  btVector3& sa, btVector3& sb) {
    sa = ta(a.localGetSupportingVertexWithoutMargin(n * ta.getBasis()));
    sb = tb(b.localGetSupportingVertexWithoutMargin(-n * tb.getBasis()));
    return n.dot(sb - sa);
}

bool Polytope(const btCollisionShape& s) {
    return s.getShapeType() == BOX_SHAPE_PROXYTYPE || s.getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE;
}
} // namespace

btCollisionAlgorithm* ConvexPairAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                  const btCollisionObjectWrapper* body0,
                                                                                  const btCollisionObjectWrapper* body1) {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ConvexPairAlgorithm));
    return new (mem) ConvexPairAlgorithm(ci.m_manifold, ci, body0, body1, &depthSolver);
}

// Bullet's algorithm is handed the manifold up front and never owns it: this one does, with the
// releasing and refreshing that go with owning.
ConvexPairAlgorithm::ConvexPairAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                                             const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                             btConvexPenetrationDepthSolver* depthSolver)
    : btConvexConvexAlgorithm(shared ? shared : ci.m_dispatcher1->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject()), ci,
                              body0, body1, depthSolver, 0, 3),
      manifold_(const_cast<btPersistentManifold*>(getManifold())),
      ownsManifold_(shared == nullptr) {}

ConvexPairAlgorithm::~ConvexPairAlgorithm() {
    if (ownsManifold_) m_dispatcher->releaseManifold(manifold_);
}

void ConvexPairAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (ownsManifold_) manifolds.push_back(manifold_);
}

bool ConvexPairAlgorithm::PointOutOfReach(const btVector3& p, const btConvexShape& convex, btScalar reach, btVector3& axis) {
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

bool ConvexPairAlgorithm::ShapesOutOfReach(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                                           btScalar reach, btVector3& axis) {
    btVector3 sa, sb;
    if (!axis.isZero() && GapAlong(a, ta, b, tb, ta.getBasis() * axis, sa, sb) > reach) return true;
    // The direction between the centres of their boxes, then the one between the points it found.
    btVector3 loA, hiA, loB, hiB;
    a.getAabb(ta, loA, hiA);
    b.getAabb(tb, loB, hiB);
    btVector3 n = (loB + hiB - loA - hiA) * btScalar(0.5);
    for (int round = 0; round < 2; ++round) {
        if (n.length2() < SIMD_EPSILON) return false;
        n.normalize();
        if (GapAlong(a, ta, b, tb, n, sa, sb) > reach) {
            axis = n * ta.getBasis();
            return true;
        }
        n = sb - sa;
    }
    return false;
}

void ConvexPairAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                             const btDispatcherInfo& info, btManifoldResult* result) {
    const auto& shape0 = *static_cast<const btConvexShape*>(body0->getCollisionShape());
    const auto& shape1 = *static_cast<const btConvexShape*>(body1->getCollisionShape());
    // GJK adds a point only at a distance within the manifold's breaking threshold.
    const btScalar reach = shape0.getMargin() + shape1.getMargin() + manifold_->getContactBreakingThreshold() + kSlack;
    bool out = false;
    if (Polytope(shape0) && Polytope(shape1)) {
        out = ShapesOutOfReach(shape0, body0->getWorldTransform(), shape1, body1->getWorldTransform(), reach, axis_);
    } else {
        const bool sphereFirst = shape0.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* sphere = sphereFirst ? body0 : body1;
        const btCollisionObjectWrapper* convex = sphereFirst ? body1 : body0;
        const btVector3 p = convex->getWorldTransform().invXform(sphere->getWorldTransform().getOrigin());
        out = PointOutOfReach(p, sphereFirst ? shape1 : shape0, reach, axis_);
    }
    if (out) {
        result->setPersistentManifold(manifold_);
    } else {
        btConvexConvexAlgorithm::processCollision(body0, body1, info, result);
    }
    if (ownsManifold_) result->refreshContactPoints();
}

} // namespace engine

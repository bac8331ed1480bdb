#include "engine/physics/ConvexPairAlgorithm.h"

#include "engine/physics/HullShape.h"
#include "engine/physics/PhysicsWorldImpl.h"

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

// Rounds of the search below before it gives up undecided.
constexpr int kRounds = 12;

// GJK over the set D of two convex sets' differences, stopped as soon as it decides whether all of
// D keeps farther than `reach` from the origin: a supporting plane of D beyond reach proves it
// (true, that plane's normal in `found`); a point of D within reach disproves it. `lowest(n)` is
// the point of D lowest along the unit direction n; the search starts along `n`.
template <class Lowest>
bool SeparatedBeyond(const Lowest& lowest, btVector3 n, btScalar reach, btVector3& found) {
    btVoronoiSimplexSolver simplex;
    simplex.reset();
    for (int round = 0; round < kRounds; ++round) {
        const btScalar length2 = n.length2();
        if (length2 < SIMD_EPSILON) return false;
        n /= btSqrt(length2);
        const btVector3 w = lowest(n);
        if (n.dot(w) > reach) {
            found = n;
            return true;
        }
        if (simplex.inSimplex(w)) return false;  // no nearer point left to find
        simplex.addVertex(w, w, btVector3(0, 0, 0));
        if (!simplex.closest(n) || n.length2() <= reach * reach) return false;
    }
    return false;
}

bool Hull(const btCollisionShape& s) { return s.getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE || s.getShapeType() == HullShape::kShapeType; }

bool Polytope(const btCollisionShape& s) { return s.getShapeType() == BOX_SHAPE_PROXYTYPE || Hull(s); }

// Whether the world's rules give the colliders of the two sides no interaction at all.
bool KeptApart(PhysicsWorld::Impl& world, const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
    const ColliderRec* x = world.Rec(SlotOf(a));
    const ColliderRec* y = world.Rec(SlotOf(b));
    return x && y && world.Classify(*x, *y) == PhysicsWorld::Impl::Interaction::None;
}
} // namespace

btCollisionAlgorithm* ConvexPairAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                const btCollisionObjectWrapper* body0,
                                                                                const btCollisionObjectWrapper* body1) {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ConvexPairAlgorithm));
    return new (mem) ConvexPairAlgorithm(ci.m_manifold, ci, body0, body1, &depthSolver, world);
}

// Bullet's algorithm is handed the manifold up front and never owns it: this one does, with the
// releasing and refreshing that go with owning.
ConvexPairAlgorithm::ConvexPairAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         btConvexPenetrationDepthSolver* depthSolver, PhysicsWorld::Impl* world)
    : btConvexConvexAlgorithm(shared ? shared : ci.m_dispatcher1->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject()), ci,
                              body0, body1, depthSolver, 0, 3),
      manifold_(const_cast<btPersistentManifold*>(getManifold())),
      world_(world),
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
    if (!Hull(convex)) return false;
    // The hull's box in its own frame (margin included, and once more) holds the hull.
    btVector3 lo, hi;
    convex.getAabb(btTransform::getIdentity(), lo, hi);
    if (BoxDistance2(p, lo, hi) > reach * reach) return true;
    // The differences between p and the hull's points, searched from the last separating
    // direction or else from the hull's centre toward p.
    const auto lowest = [&](const btVector3& n) { return p - convex.localGetSupportingVertexWithoutMargin(n); };
    return SeparatedBeyond(lowest, axis.isZero() ? p - (lo + hi) * btScalar(0.5) : axis, reach, axis);
}

bool ConvexPairAlgorithm::ShapesOutOfReach(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                                           btScalar reach, btVector3& axis) {
    // The differences between b's points and a's (in world space), searched from the last
    // separating direction or else from the centre of a's box toward b's.
    const auto lowest = [&](const btVector3& n) {
        return tb(b.localGetSupportingVertexWithoutMargin(-n * tb.getBasis())) - ta(a.localGetSupportingVertexWithoutMargin(n * ta.getBasis()));
    };
    btVector3 n;
    if (axis.isZero()) {
        btVector3 loA, hiA, loB, hiB;
        a.getAabb(ta, loA, hiA);
        b.getAabb(tb, loB, hiB);
        n = (loB + hiB - loA - hiA) * btScalar(0.5);
    } else {
        n = ta.getBasis() * axis;
    }
    if (!SeparatedBeyond(lowest, n, reach, n)) return false;
    axis = n * ta.getBasis();
    return true;
}

void ConvexPairAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo& info, btManifoldResult* result) {
    const auto& shape0 = *static_cast<const btConvexShape*>(body0->getCollisionShape());
    const auto& shape1 = *static_cast<const btConvexShape*>(body1->getCollisionShape());
    // GJK adds a point only at a distance within the manifold's breaking threshold.
    const btScalar reach = shape0.getMargin() + shape1.getMargin() + manifold_->getContactBreakingThreshold() + kSlack;
    // A pair the world keeps apart needs no search: asked first where the bound is a hull's (costly),
    // after the bound where it is a box's (cheaper than asking).
    const bool hull = Hull(shape0) || Hull(shape1);
    const auto outOfReach = [&] {
        if (Polytope(shape0) && Polytope(shape1))
            return ShapesOutOfReach(shape0, body0->getWorldTransform(), shape1, body1->getWorldTransform(), reach, axis_);
        const bool sphereFirst = shape0.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* sphere = sphereFirst ? body0 : body1;
        const btCollisionObjectWrapper* convex = sphereFirst ? body1 : body0;
        const btVector3 p = convex->getWorldTransform().invXform(sphere->getWorldTransform().getOrigin());
        return PointOutOfReach(p, sphereFirst ? shape1 : shape0, reach, axis_);
    };
    const auto keptApart = [&] { return world_ && KeptApart(*world_, body0, body1); };
    if (hull ? keptApart() || outOfReach() : outOfReach() || keptApart()) {
        result->setPersistentManifold(manifold_);
    } else {
        btConvexConvexAlgorithm::processCollision(body0, body1, info, result);
    }
    if (ownsManifold_) result->refreshContactPoints();
}

} // namespace engine

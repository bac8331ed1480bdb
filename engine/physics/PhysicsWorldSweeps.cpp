#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <optional>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/SphereSweep.h"

namespace engine {

// ======================= Continuous collision =======================

namespace {

// Bullet's time-of-impact search stops this close to where it counts a hit (m).
constexpr btScalar kSearchStop = 0.001f;

// Keeps the closest hit the sphere closes on by more than the allowed penetration (a graze or a
// hit while moving away is no hit), as Bullet's own sweeps do.
struct ClosestApproach : btCollisionWorld::ClosestConvexResultCallback {
    ClosestApproach(const btVector3& from, const btVector3& to, btScalar allowed)
        : ClosestConvexResultCallback(from, to), allowed(allowed) {}
    btScalar allowed;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitNormalLocal.dot(m_convexToWorld - m_convexFromWorld) >= -allowed) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Whether a collider (null when it has no record) and the one in slot b push each other apart
// (layers, ignored pairs, triggers).
bool Collide(PhysicsWorld::Impl& m, const ColliderRec* x, int b) {
    const ColliderRec* y = m.Rec(b);
    if (!x || !y) return true;
    return m.Classify(*x, *y) == PhysicsWorld::Impl::Interaction::Contact;
}

} // namespace

bool SleepAwareWorld::Fast(const btRigidBody& body, const btTransform& predicted) const {
    const btScalar threshold = body.getCcdSquareMotionThreshold();
    if (!getDispatchInfo().m_useContinuous || threshold == 0 || !body.getCollisionShape()->isConvex()) return false;
    return threshold < (predicted.getOrigin() - body.getWorldTransform().getOrigin()).length2();
}

void SleepAwareWorld::AddSweepBox(const btRigidBody& body, const btTransform& predicted) {
    // The box the sphere's own box sweeps out: a plain box test per tree node, cheaper than a
    // ray's. Nothing the sphere reaches lies outside it: a hit needs the centre nearer than the radius.
    const btVector3& from = body.getWorldTransform().getOrigin();
    const btVector3& to = predicted.getOrigin();
    const btScalar radius = body.getCcdSweptSphereRadius();
    const btVector3 hi(radius, radius, radius), lo = -hi;
    btVector3 boxLo = from, boxHi = from;
    boxLo.setMin(to);
    boxHi.setMax(to);
    sweepLeaves_.Add(boxLo + lo, boxHi + hi);
}

bool SleepAwareWorld::Sweep(btRigidBody& body, const btTransform& predicted, std::span<btBroadphaseProxy* const> leaves,
                            SweepHit& hit) {
    auto& broadphase = static_cast<SweepBroadphase&>(*getBroadphase());
    const btTransform& from = body.getWorldTransform();
    btTransform to = predicted;
    to.setBasis(from.getBasis());
    const btScalar radius = body.getCcdSweptSphereRadius();
    const btScalar allowed = getDispatchInfo().m_allowedCcdPenetration;
    // A hit where Bullet's search lands: the sphere sunk by the allowed penetration.
    const SphereSweep sweep{from.getOrigin(), to.getOrigin() - from.getOrigin(), radius - allowed, allowed};
    std::optional<btSphereShape> sphere;  // made only for Bullet's search

    SweepHit best;
    // One shape of another object: ours where we have a test for it, else Bullet's search where
    // the shape's box comes within reach of the path.
    auto test = [&](const btCollisionObject* other, const btCollisionShape& shape, const btTransform& pose) {
        SphereSweep::Hit h;
        bool tested;
        if (sweep.Shape(shape, pose, best.fraction, h, tested)) {
            best = SweepHit{h.t, other, h.normal, h.point};
            return;
        }
        if (tested) return;
        if (shape.isConvex()) {
            btVector3 boxLo, boxHi;
            shape.getAabb(pose, boxLo, boxHi);
            // (Its search stops as a hit up to a millimetre short of the reach.)
            const btVector3 stop(kSearchStop, kSearchStop, kSearchStop);
            if (!sweep.MayReach(boxLo - stop, boxHi + stop, best.fraction)) return;
        }
        ClosestApproach closest(from.getOrigin(), to.getOrigin(), allowed);
        closest.m_closestHitFraction = best.fraction;
        if (!sphere) sphere.emplace(radius);
        btCollisionWorld::objectQuerySingle(&*sphere, from, to, const_cast<btCollisionObject*>(other), &shape, pose, closest,
                                            allowed);
        if (closest.hasHit() && closest.m_closestHitFraction < best.fraction)
            best = SweepHit{closest.m_closestHitFraction, other, closest.m_hitNormalWorld, closest.m_hitPointWorld};
    };

    const btBroadphaseProxy* me = body.getBroadphaseHandle();
    const ColliderRec* mine = owner_->Rec(body.getCollisionShape()->getUserIndex());
    const SweepProbe probe(from.getOrigin(), to.getOrigin(), radius);
    btDispatcher& dispatcher = *getDispatcher();
    for (btBroadphaseProxy* proxy : leaves) {
        if (best.fraction == 0) break;
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == &body || !(proxy->m_collisionFilterGroup & me->m_collisionFilterMask) ||
            !(me->m_collisionFilterGroup & proxy->m_collisionFilterMask) || !dispatcher.needsCollision(&body, other) ||
            !dispatcher.needsResponse(&body, other))
            continue;
        const btCollisionShape* shape = other->getCollisionShape();
        // A single shape the sphere passes through needs no bound (a compound's children are
        // asked one by one below).
        if (!shape->isCompound() && !Collide(*owner_, mine, shape->getUserIndex())) continue;
        ++broadphase.candidates;
        if (broadphase.prune && SweepCannotReach(probe, *other)) {
            ++broadphase.pruned;
            continue;
        }
        const btTransform& pose = other->getWorldTransform();
        if (shape->isCompound()) {
            // Each child on its own: a body's parts need not all collide with the sphere.
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                const btCollisionShape* child = compound->getChildShape(i);
                if (Collide(*owner_, mine, child->getUserIndex())) test(other, *child, pose * compound->getChildTransform(i));
            }
        } else {
            test(other, *shape, pose);
        }
    }
    if (!best.object || !(best.fraction < 1)) return false;
    hit = best;
    return true;
}

// Before the solve: a contact ahead of each fast body, where its sweep meets something, so the
// solver slows it before it gets there.
void SleepAwareWorld::createPredictiveContacts(btScalar /*timeStep*/) {
    releasePredictiveContacts();
    // Where each awake body would end the step unhindered was worked out just before, into its
    // interpolation pose (predictUnconstraintMotion); every fast body's sweep box goes into one
    // walk of the trees.
    moving_.clear();
    sweepLeaves_.Clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        if (!Fast(*body, body->getInterpolationWorldTransform())) continue;
        moving_.push_back(Moving{body, sweepLeaves_.size()});
        AddSweepBox(*body, body->getInterpolationWorldTransform());
    }
    if (moving_.empty()) return;
    sweepLeaves_.Find(static_cast<const SweepBroadphase&>(*getBroadphase()));
    for (const Moving& m : moving_) {
        btRigidBody* body = m.body;
        const btTransform& predicted = body->getInterpolationWorldTransform();
        SweepHit hit;
        if (!Sweep(*body, predicted, sweepLeaves_.Of(m.sweep), hit)) continue;
        const btTransform& pose = body->getWorldTransform();
        const btVector3 travel = (predicted.getOrigin() - pose.getOrigin()) * hit.fraction;
        auto* other = const_cast<btCollisionObject*>(hit.object);
        btPersistentManifold* manifold = m_dispatcher1->getNewManifold(body, other);
        m_predictiveManifolds.push_back(manifold);
        const btVector3 pointB = pose.getOrigin() + travel;
        btManifoldPoint point(btVector3(0, 0, 0), other->getWorldTransform().inverse() * pointB, hit.normal,
                              travel.dot(-hit.normal));
        btManifoldPoint& added = manifold->getContactPoint(manifold->addManifoldPoint(point, true));
        added.m_combinedRestitution = 0;
        added.m_combinedFriction = gCalculateCombinedFrictionCallback(body, other);
        added.m_positionWorldOnA = pose.getOrigin();
        added.m_positionWorldOnB = pointB;
    }
}

// After the solve: every awake body moves on, a fast one only as far as its sweep's first hit.
// Bodies move one after another, so a sweep sees the bodies moved before it where they end the
// step; the walk turns round every step, so no body is always first (two cars meeting head-on
// take the same share of the stops). The trees stay as they are until the next step, so every
// fast body's leaves are found first, in one walk.
void SleepAwareWorld::integrateTransforms(btScalar timeStep) {
    backward_ = !backward_;
    moving_.clear();
    sweepLeaves_.Clear();
    predicted_.resize(m_nonStaticRigidBodies.size(), btTransform::getIdentity());
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        btTransform& predicted = predicted_[static_cast<int>(moving_.size())];
        moving_.push_back(Moving{body, -1});
        body->predictIntegratedTransform(timeStep, predicted);
        if (!Fast(*body, predicted)) continue;
        moving_.back().sweep = sweepLeaves_.size();
        AddSweepBox(*body, predicted);
    }
    if (sweepLeaves_.size()) sweepLeaves_.Find(static_cast<const SweepBroadphase&>(*getBroadphase()));
    const int n = static_cast<int>(moving_.size());
    for (int k = 0; k < n; ++k) {
        const int i = backward_ ? n - 1 - k : k;
        btRigidBody* body = moving_[i].body;
        btTransform& predicted = predicted_[i];
        SweepHit hit;
        if (moving_[i].sweep >= 0 && Sweep(*body, predicted, sweepLeaves_.Of(moving_[i].sweep), hit)) {
            body->setHitFraction(hit.fraction);
            body->predictIntegratedTransform(timeStep * hit.fraction, predicted);
            body->setHitFraction(0);
        }
        body->proceedToTransform(predicted);
    }
}

} // namespace engine

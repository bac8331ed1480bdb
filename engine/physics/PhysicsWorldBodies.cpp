/*
 * Carries scene changes into the Bullet world and simulated poses back out to transforms.
 * SyncBodies is the way in: it settles which body owns a collider, then looks at the colliders,
 * then at the bodies, where RebuildBody must run before ApplySettings because it produces the
 * inertia and solid state that the settings hand to Bullet. WriteBack is the way out, parents
 * before children. Moves are noticed by comparing a transform's change count with the one last
 * recorded, so the code's own pose writes have to be recorded too, or the next sync would take
 * them for teleports.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/HullShape.h"
#include "engine/physics/MeshCollider.h"

namespace engine {

// ======================= Bodies =======================

namespace {

// The shape's box at the pose, as its getAabb gives it; a sphere's is worked out here.
inline void ShapeBox(const btCollisionShape* shape, const btTransform& pose, btVector3& lo, btVector3& hi) {
    // Rotation cannot change a sphere's box, so only the origin counts: radius 0.5 at (1, 2, 3)
    // gives (0.5, 1.5, 2.5) to (1.5, 2.5, 3.5).
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
        const btVector3 extent(r, r, r);
        lo = pose.getOrigin() - extent;
        hi = pose.getOrigin() + extent;
    } else {
        shape->getAabb(pose, lo, hi);
    }
}

} // namespace

// Refreshes the broadphase boxes. Static and kinematic objects are boxed on each call, a sleeping
// dynamic body only on the first call after it falls asleep. Code that moves a sleeping body by
// hand must therefore clear sleepingBoxSet, as CheckBounds and SyncBodies do, or the broadphase
// keeps the box of the old place.
void SleepAwareWorld::updateAabbs() {
    auto& broadphase = static_cast<SweepBroadphase&>(*getBroadphase());
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    const bool continuous = getDispatchInfo().m_useContinuous;
    for (int i = 0; i < m_collisionObjects.size(); i++) {
        btCollisionObject* o = m_collisionObjects[i];
        if (o->getUserIndex() == kKindBody && !o->isStaticOrKinematicObject()) {
            auto* b = static_cast<PhysicsBody*>(o->getUserPointer());
            if (o->isActive()) {
                b->sleepingBoxSet = false;
            } else {
                // Asleep: boxed once where it stopped, then left alone until it wakes or is moved.
                if (b->sleepingBoxSet) continue;
                // Set before the box is worked out: this pass still goes on to box the body, and
                // the next one skips it.
                b->sleepingBoxSet = true;
            }
        }
        // Bullet's updateSingleAabb: the box, widened by the contact threshold, and for a moving
        // body joined with its box at the pose it is heading for.
        const btCollisionShape* shape = o->getCollisionShape();
        btVector3 lo, hi;
        ShapeBox(shape, o->getWorldTransform(), lo, hi);
        lo -= threshold;
        hi += threshold;
        // The interpolation transform holds the pose predicted by predictUnconstraintMotion. A
        // body spanning x 0 to 1 and heading for 3 to 4 gets a box from 0 to 4, plus the
        // threshold, so things in between become candidate pairs.
        if (continuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY && !o->isStaticOrKinematicObject()) {
            btVector3 lo2, hi2;
            ShapeBox(shape, o->getInterpolationWorldTransform(), lo2, hi2);
            lo2 -= threshold;
            hi2 += threshold;
            lo.setMin(lo2);
            hi.setMax(hi2);
        }
        // The limit is on the squared diagonal, so it stands for a length of 1e6. A box with NaN
        // in it fails the comparison as well and takes the other branch. Static objects, which may
        // be huge, are exempt.
        if (o->isStaticObject() || (hi - lo).length2() < btScalar(1e12))
            broadphase.SweepBroadphase::setAabb(o->getBroadphaseHandle(), lo, hi, m_dispatcher1);
        else
            updateSingleAabb(o);  // an absurd box: Bullet switches the object off
    }
}

// Damps first and predicts second, so the predicted pose uses the damped velocity. The result goes
// into the interpolation transform, which updateAabbs joins into the body's box; the world
// transform stays as it was.
void SleepAwareWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // A sleeping body has no velocity to damp and goes nowhere.
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

// Makes the Bullet body with an empty shape and a unit inertia, outside the world; RebuildBody and
// ApplySettings supply the real ones and ApplySettings adds it. Bullet keeps the raw address of b,
// so b must stay at that address for as long as the body exists.
void PhysicsWorld::Impl::CreateBody(PhysicsBody& b) {
    btRigidBody::btRigidBodyConstructionInfo info(b.rb->mass(), nullptr, &emptyShape, btVector3(1, 1, 1));
    info.m_friction = kDefaultFriction;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kKindBody);
    b.body->setUserPointer(&b);
    const Transform& t = *b.tf;
    b.body->setCenterOfMassTransform(ObjectPose(t));
    b.curPos = b.prevPos = t.position();
    b.curRot = b.prevRot = t.rotation();
    // Gives CheckBounds a pose to go back to even if the very first step goes wrong.
    b.lastGood = b.body->getWorldTransform();
}

namespace {

// Who a body may pair with at all: nothing when it does not collide or has nothing to collide with.
void BodyGroups(const PhysicsBody& b, int& group, int& mask) {
    group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    mask = kGroupDynamic | kGroupKinematic | kGroupStatic;
    // With zeros the body is still added to the world and still moves; it just forms no pairs.
    if (!b.rb->detectCollisions() || b.colliders.empty()) group = mask = 0;
}

} // namespace

// Adds the body once; a second call does nothing. Bullet's addRigidBody may give the body the
// world's gravity, so the zero for bodies without gravity has to be set after it.
void PhysicsWorld::Impl::AddToWorld(PhysicsBody& b) {
    if (b.inWorld) return;
    int group, mask;
    BodyGroups(b, group, mask);
    world->addRigidBody(b.body.get(), group, mask);
    if (!b.rb->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(PhysicsBody& b) {
    if (!b.inWorld) return;
    world->removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Renews the pairs of a collider whose filtering changed. A collider on a body refilters the whole
// body, because Bullet knows only the body as an object. changedWith narrows the change to one
// other collider, whose Bullet object is its owner's body or its own static object; null means no
// single partner is named.
void PhysicsWorld::Impl::Refilter(ColliderRec& c, const ColliderRec* changedWith) {
    const btCollisionObject* changed = nullptr;
    if (changedWith) changed = changedWith->owner ? changedWith->owner->body.get() : changedWith->object.get();
    if (c.owner) {
        PhysicsBody& b = *c.owner;
        // Nothing is lost by returning: AddToWorld works out the groups afresh when the body goes
        // in.
        if (!b.inWorld) return;
        if (!inPlaceRefilter) {
            RemoveFromWorld(b);
            AddToWorld(b);
            return;
        }
        int group, mask;
        BodyGroups(b, group, mask);
        static_cast<SleepAwareWorld&>(*world).Reinsert(b.body.get(), group, mask, changed);
        // Reinsert hands out the world's gravity as addRigidBody does, so it is cleared again
        // here.
        if (!b.rb->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    } else if (c.object && c.inWorld) {
        if (inPlaceRefilter) {
            static_cast<SleepAwareWorld&>(*world).Reinsert(c.object.get(), kGroupStatic, kGroupDynamic | kGroupKinematic, changed);
        } else {
            world->removeCollisionObject(c.object.get());
            world->addCollisionObject(c.object.get(), kGroupStatic, kGroupDynamic | kGroupKinematic);
        }
        c.object->forceActivationState(ISLAND_SLEEPING);
    }
}

namespace {

// Remembers where one of our bodies now stands in the world's list of moving bodies.
void NoteMovingPlace(btRigidBody* body, int at) {
    // The place is only a hint, which Reinsert checks before using. The user index is tested first
    // because only objects marked kKindBody carry a PhysicsBody in their user pointer.
    if (body->getUserIndex() == kKindBody) static_cast<PhysicsBody*>(body->getUserPointer())->movingListHint = at;
}

} // namespace

// Moves an object to the end of the world's lists, as a removal and an addition would, but keeps
// its broadphase proxy. Keeping the same list order matters because Bullet walks these lists, and
// another order could change the outcome of a step. The object must already be in the world.
void SleepAwareWorld::Reinsert(btCollisionObject* o, int group, int mask, const btCollisionObject* changed) {
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    btRigidBody* body = btRigidBody::upcast(o);
    assert(proxy && o->getCollisionShape() && "only an object in the world is put back");
    if (!proxy || !o->getCollisionShape()) return;
    // Bullet's removeRigidBody (or removeCollisionObject), step for step but for the proxy.
    const PhysicsBody* mine =
        body && o->getUserIndex() == kKindBody ? static_cast<const PhysicsBody*>(o->getUserPointer()) : nullptr;
    if (body) {
        // Its remove(): the body swapped with the last one and dropped. The body is there once:
        // where it was last put, unless Bullet has moved it since; else searched from the back.
        const int last = m_nonStaticRigidBodies.size() - 1;
        int i = mine ? mine->movingListHint : -1;
        if (i < 0 || i > last || m_nonStaticRigidBodies[i] != body) {
            i = last;
            while (i >= 0 && m_nonStaticRigidBodies[i] != body) --i;
        }
        if (i >= 0) {
            // With A B C D and B taken out, D moves into B's place, giving A D C, and D's hint
            // becomes 1; B is later pushed back at index 3. When the body is already last, nothing
            // else moves and no hint needs changing.
            m_nonStaticRigidBodies.swap(i, last);
            m_nonStaticRigidBodies.pop_back();
            if (i < last) NoteMovingPlace(m_nonStaticRigidBodies[i], i);
        }
    }
    // Frees the contact data cached for the object's pairs, so that contacts made under the old
    // filtering are not carried into the new one.
    getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, m_dispatcher1);
    const int at = o->getWorldArrayIndex();
    if (at >= 0 && at < m_collisionObjects.size()) {
        m_collisionObjects.swap(at, m_collisionObjects.size() - 1);
        m_collisionObjects.pop_back();
        // The object swapped in must learn its new index, or its own later removal would look in
        // the wrong place. If the removed object was the last one, at now equals the size and
        // there is nothing to update.
        if (at < m_collisionObjects.size()) m_collisionObjects[at]->setWorldArrayIndex(at);
    } else {
        m_collisionObjects.remove(o);
    }
    // Then its addRigidBody (or addCollisionObject), with the box it takes of the shape.
    if (body) {
        if (!body->isStaticOrKinematicObject() && !(body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) body->setGravity(m_gravity);
        if (!body->isStaticObject()) {
            m_nonStaticRigidBodies.push_back(body);
            NoteMovingPlace(body, m_nonStaticRigidBodies.size() - 1);
        } else {
            body->setActivationState(ISLAND_SLEEPING);
        }
    }
    o->setWorldArrayIndex(m_collisionObjects.size());
    m_collisionObjects.push_back(o);
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    static_cast<SweepBroadphase*>(getBroadphase())->Reinsert(proxy, lo, hi, group, mask, m_dispatcher1, changed);
}

// Works out the body's shape, centre of mass and inertia from its colliders. It leaves the body
// outside the world with settingsDirty set, so ApplySettings must follow to pass on the inertia
// and put it back, as SyncBodies does.
void PhysicsWorld::Impl::RebuildBody(PhysicsBody& b) {
    b.shapeDirty = false;
    liveStale = true;
    const Transform& t = *b.tf;
    const btTransform objectPose = ObjectPose(t);
    const btTransform inverse = objectPose.inverse();
    // Shapes and their poses in the body's object frame.
    float solidVolume = 0;
    btVector3 centroid(0, 0, 0);
    int shapes = 0;
    for (int slot : b.colliders) {
        ColliderRec& c = slots[static_cast<std::size_t>(slot)];
        if (c.shapeDirty || !c.shape) BuildShape(c);
        // A collider that yields no shape adds nothing to the mass, the centre or the compound.
        if (!c.shape) continue;
        c.local = inverse * ObjectPose(*c.tf) * ShapeOffset(c);
        ++shapes;
        if (!c.trigger) {
            solidVolume += c.volume;
            // Each shape's origin stands for its centre, weighted by volume: volume 1 at x = 0 and
            // volume 3 at x = 4 give 12 / 4 = 3. Triggers count as shapes but carry no weight.
            centroid += c.local.getOrigin() * c.volume;
        }
    }
    b.hasSolid = solidVolume > 0;
    if (b.rb->automaticCenterOfMass()) b.com = b.hasSolid ? En(centroid / solidVolume) : Vector3::zero();
    else b.com = b.rb->centerOfMass();

    const bool wasIn = b.inWorld;
    // Comes before the removal, since the body's contacts go when it leaves the world.
    if (wasIn) WakeTouching(b.body.get());
    RemoveFromWorld(b);
    btCollisionShape* shape = &emptyShape;
    b.compound.reset();
    const btTransform toCom(btQuaternion::getIdentity(), -Bt(b.com));
    if (shapes == 1) {
        for (int slot : b.colliders) {
            ColliderRec& c = slots[static_cast<std::size_t>(slot)];
            if (!c.shape) continue;
            c.childInBody = toCom * c.local;
            // A lone shape can serve as the body's shape only if it sits exactly in the
            // centre-of-mass frame, since Bullet places a body's shape there. A shifted or turned
            // one falls through to the compound below.
            if (Near(c.childInBody, btTransform::getIdentity(), 1e-6f)) {
                c.childInBody.setIdentity();
                shape = c.shape.get();
            }
        }
    }
    if (shapes > 0 && shape == &emptyShape) {
        b.compound = std::make_unique<btCompoundShape>(true, shapes);
        for (int slot : b.colliders) {
            ColliderRec& c = slots[static_cast<std::size_t>(slot)];
            c.childIndex = -1;
            if (!c.shape) continue;
            c.childInBody = toCom * c.local;
            // The index is read before the child is added, so it is the place the child is about
            // to take. ReshapeHullInPlace and SyncBodies use it later to find the child without a
            // search.
            c.childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(c.childInBody, c.shape.get());
        }
        shape = b.compound.get();
    }
    b.body->setCollisionShape(shape);

    // Inertia: each solid shape's own tensor at its share of the mass, moved to the centre of mass.
    const float mass = b.rb->mass();
    btVector3 inertia(0, 0, 0);
    if (b.hasSolid) {
        for (int slot : b.colliders) {
            ColliderRec& c = slots[static_cast<std::size_t>(slot)];
            if (!c.shape || c.trigger) continue;
            // Mass is shared by volume: 10 kg over volumes 1 and 3 gives 2.5 and 7.5.
            const float m = mass * c.volume / solidVolume;
            btVector3 local(0, 0, 0);
            if (c.shape->isConvex()) {
                c.shape->calculateLocalInertia(m, local);
            } else {
                // Shapes that are not convex, such as triangle meshes, are treated as a solid box
                // of their bounds: m / 12 times the sum of the other two squared sides. A 2 by 2
                // by 2 box of mass 3 gets 8 * 3 / 12 = 2 on each axis.
                btVector3 lo, hi;
                c.shape->getAabb(btTransform::getIdentity(), lo, hi);
                const btVector3 e = hi - lo;
                local = btVector3(e.y() * e.y() + e.z() * e.z(), e.x() * e.x() + e.z() * e.z(), e.x() * e.x() + e.y() * e.y()) *
                        (m / 12.f);
            }
            const btMatrix3x3& R = c.childInBody.getBasis();
            const btVector3& d = c.childInBody.getOrigin();
            for (int i = 0; i < 3; ++i) {
                btScalar v = 0;
                // The diagonal of the child's tensor turned into body axes; the off-diagonal terms
                // are dropped because Bullet takes only three values.
                for (int k = 0; k < 3; ++k) v += R[i][k] * R[i][k] * local[k];
                // The parallel-axis term: mass 2 at offset (3, 0, 0) adds nothing about x and 2 *
                // 9 = 18 about y and z.
                v += m * (d.length2() - d[i] * d[i]);
                inertia[i] += v;
            }
        }
    } else {
        // Without a solid collider there is no volume to share the mass by, so a small inertia in
        // proportion to the mass is used.
        inertia = btVector3(1, 1, 1) * (0.1f * mass);
    }
    // Bullet reads a zero inertia component as infinite and would not let the body turn about that
    // axis, so each one gets a small floor.
    for (int i = 0; i < 3; ++i) inertia[i] = std::max(inertia[i], 1e-6f * mass);
    b.inertia = En(inertia);

    // Keep the object where it is; the centre of mass may have moved within it.
    const btVector3 v = b.body->getLinearVelocity();
    const btVector3 w = b.body->getAngularVelocity();
    b.body->setCenterOfMassTransform(ComPose(b, objectPose));
    b.body->setLinearVelocity(v);
    b.body->setAngularVelocity(w);
    b.settingsDirty = true;
    (void)wasIn;
}

// Returns false when the change does not fit this shortcut; SyncBodies then marks the shape dirty
// and it is built anew. On success the caller sets childMoved, which gets the compound's box
// recalculated.
bool PhysicsWorld::Impl::ReshapeHullInPlace(ColliderRec& c, const MeshCollider& mc) {
    // A convex child of a body whose mesh kept its vertex count: move the hull's points. The body
    // stays in the world (its contacts and its place in the solver's order with it); its mass
    // properties stay until it is rebuilt, as for a child that moved.
    const auto& mesh = mc.sharedMesh();
    auto* hull = dynamic_cast<HullShape*>(c.shape.get());
    if (!hull || !c.builtHull || !c.owner || !c.owner->compound || !mesh) return false;
    if (!mc.convex() && c.owner->kinematic) return false;  // a kinematic body takes the triangles
    if (hull->getNumPoints() != static_cast<int>(mesh->vertices.size()) || mesh->vertices.empty()) return false;
    // The index may date from an earlier compound, so the child found there must be this very
    // hull.
    if (c.childIndex < 0 || c.childIndex >= c.owner->compound->getNumChildShapes() ||
        c.owner->compound->getChildShape(c.childIndex) != hull)
        return false;
    btVector3* points = hull->getUnscaledPoints();
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vector3& v = mesh->vertices[i];
        // A bad vertex ends the loop with some points already moved; the false result leads to a
        // full rebuild of the shape.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
        // The hull's points have the scale baked in. A changed scale never gets here, since
        // SyncBodies has by then marked the shape dirty.
        points[i] = Bt(Vector3::Scale(v, c.builtScale));
    }
    hull->PointsChanged();
    c.builtMesh = mc.meshVersion();
    return true;
}

// Hands the Rigidbody's settings to Bullet. The body is taken out first and added again near the
// end, because Bullet reads its flags, groups and gravity on insertion. dt is needed for the
// damping, so a new fixed time step also calls for this.
void PhysicsWorld::Impl::ApplySettings(PhysicsBody& b, float dt) {
    b.settingsDirty = false;
    liveStale = true;
    const Rigidbody& rb = *b.rb;
    RemoveFromWorld(b);
    const bool kinematicChanged = b.kinematic != rb.isKinematic();
    b.kinematic = rb.isKinematic();
    if (kinematicChanged) {
        for (int slot : b.colliders) slots[static_cast<std::size_t>(slot)].shapeDirty = true;  // hull choice
        // While the body was kinematic, SyncBodies moved only its world transform. This brings the
        // interpolation transform level, so that updateAabbs does not stretch the box back to an
        // old pose.
        if (!b.kinematic) b.body->setCenterOfMassTransform(b.body->getWorldTransform());
    }
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // With triggers only, or no shape at all, contacts are still found but push nothing.
    if (!b.hasSolid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Must come before setMassProps, which sets the static bit in these flags for a zero mass and
    // clears it otherwise; the other way round, this call would wipe that bit.
    b.body->setCollisionFlags(flags);
    if (b.kinematic) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
        b.body->setActivationState(DISABLE_DEACTIVATION);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b.body->setMassProps(rb.mass(), Bt(b.inertia));
        if (kinematicChanged) {
            // A plain setActivationState cannot leave DISABLE_DEACTIVATION, which the kinematic
            // branch set, so the state is forced; otherwise the body could never fall asleep.
            b.body->forceActivationState(ACTIVE_TAG);
            b.body->activate(true);
        }
    }
    b.body->updateInertiaTensor();
    // Damping as v ← v / (1 + dt·drag) per step, in Bullet's per-second form.
    auto damping = [dt](float drag) {
        if (drag <= 0 || dt <= 0) return 0.f;
        // Bullet multiplies velocity by (1 - d)^dt each step, and this d makes that equal 1 / (1 +
        // dt * drag). With dt 0.02 and drag 5, d is about 0.9915 and a step keeps 1 / 1.1, about
        // 0.909, of the speed.
        return std::clamp(1.f - std::pow(1.f + dt * drag, -1.f / dt), 0.f, 1.f);
    };
    b.body->setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    b.appliedDt = dt;
    // The threshold is kinetic energy per unit of mass, v² / 2, while Bullet wants a speed: 0.005
    // becomes sqrt(0.01) = 0.1. The same number serves as the angular limit.
    const float sleep = std::sqrt(2.f * std::max(rb.sleepThreshold(), 0.f));
    b.body->setSleepingThresholds(sleep, sleep);
    const RigidbodyConstraints k = rb.constraints();
    b.body->setLinearFactor(btVector3(HasFlag(k, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                      HasFlag(k, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                      HasFlag(k, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
    b.body->setAngularFactor(btVector3(HasFlag(k, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                       HasFlag(k, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                       HasFlag(k, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
    if (rb.collisionDetectionMode() != CollisionDetectionMode::Discrete && !b.kinematic) {
        btVector3 lo, hi;
        b.body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 e = hi - lo;
        // Sizes the continuous check by the thinnest side: a 1 by 2 by 0.2 body is swept once it
        // moves more than 0.1 in a step, with a sphere of radius 0.08. The floor keeps the
        // threshold above zero, because zero switches the check off.
        const float smallest = std::max(1e-3f, std::min(e.x(), std::min(e.y(), e.z())));
        b.body->setCcdMotionThreshold(0.5f * smallest);
        b.body->setCcdSweptSphereRadius(0.4f * smallest);
    } else {
        b.body->setCcdMotionThreshold(0);
        b.body->setCcdSweptSphereRadius(0);
    }
    // Set before AddToWorld, since Bullet looks at this flag when it decides whether to give the
    // body the world's gravity.
    if (rb.useGravity()) b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    AddToWorld(b);
    // Comes after setMassProps because Bullet stores gravity as a force, acceleration times the
    // mass known at the time.
    if (rb.useGravity() && !b.kinematic) b.body->setGravity(Bt(self->gravity()));
    else b.body->setGravity(btVector3(0, 0, 0));
}

// Rebuilds the parents-first order that WriteBack relies on and forgets the cached parent bodies,
// since a changed hierarchy may have given them new ones. A root has depth 0, and each ancestor
// transform adds one, whether or not it has a body.
void PhysicsWorld::Impl::SortDepth() {
    depthDirty = false;
    sortedTree = SceneObject::treeChangeCount();
    liveStale = true;
    depthOrder.clear();
    int deepest = 0;
    for (auto& b : bodies) {
        int d = 0;
        for (Transform* p = b->tf->parent(); p; p = p->parent()) ++d;
        b->depth = d;
        b->parentKnown = false;
        deepest = std::max(deepest, d);
    }
    // By depth, in registration order within a depth (a stable sort that needs no buffer).
    for (int d = 0; d <= deepest; ++d)
        for (auto& b : bodies)
            if (b->depth == d) depthOrder.push_back(b.get());
}

// Finds the nearest ancestor with a live physics body and caches the answer, including null for
// none. An ancestor whose Rigidbody has no body at the moment is passed over and the search goes
// on upwards.
PhysicsBody* PhysicsWorld::Impl::FindParentBody(PhysicsBody& b) {
    b.parentKnown = true;
    b.parentBody = nullptr;
    for (Transform* p = b.tf->parent(); p && !b.parentBody; p = p->parent())
        if (const Rigidbody* rb = p->gameObject()->GetComponent<Rigidbody>()) b.parentBody = rb->physicsBody();
    return b.parentBody;
}

void PhysicsWorld::Impl::WritePose(PhysicsBody& b, const Vector3& p, const Quaternion& r) {
    b.tf->SetPositionAndRotation(p, r);
}

// Takes the present change counts as seen, so that poses written by the simulation do not come
// back as teleports in the next SyncBodies.
void PhysicsWorld::Impl::RecordCounts() {
    for (PhysicsBody* b : Visited()) b->transformCount = b->tf->changeCount();
    for (ColliderRec& c : slots)
        if (c.collider) c.transformCount = c.tf->changeCount();
    // Every placement is known again: queries before the next move need no sync.
    syncedTransforms = Transform::anyChangeCount();
}

// Goes before a round of pose writes, with RecordClean after it. A count recorded as 7 and still 7
// is clean, so if the writes raise it to 8, RecordClean stores 8. Had it already been 8 here, the
// record would stay at 7 and the next sync would still see that move.
void PhysicsWorld::Impl::MarkClean(const std::vector<PhysicsBody*>& visited) {
    const bool everyCollider = EveryBody(visited);
    for (PhysicsBody* b : visited) {
        b->clean = b->tf->changeCount() == b->transformCount;
        // When the visited bodies are not all of them, only their own colliders are looked at;
        // otherwise one pass over the slots does, and that also reaches colliders without a body.
        if (!everyCollider)
            for (int slot : b->colliders) {
                ColliderRec& c = slots[static_cast<std::size_t>(slot)];
                c.clean = c.tf->changeCount() == c.transformCount;
            }
    }
    if (everyCollider)
        for (ColliderRec& c : slots)
            if (c.collider) c.clean = c.tf->changeCount() == c.transformCount;
}

void PhysicsWorld::Impl::RecordClean(const std::vector<PhysicsBody*>& visited) {
    const bool everyCollider = EveryBody(visited);
    for (PhysicsBody* b : visited) {
        if (b->clean) b->transformCount = b->tf->changeCount();
        if (!everyCollider)
            for (int slot : b->colliders) {
                ColliderRec& c = slots[static_cast<std::size_t>(slot)];
                if (c.clean) c.transformCount = c.tf->changeCount();
            }
    }
    // Must choose the same way as MarkClean, so that a collider's clean flag is one set for this
    // round.
    if (everyCollider)
        for (ColliderRec& c : slots)
            if (c.collider && c.clean) c.transformCount = c.tf->changeCount();
}

// Bullet has a single iteration count for the whole world, so the most demanding body sets it: a
// default of 6 and one body asking for 20 gives 20 for all. Returns at once unless a body's
// request or the default has changed.
void PhysicsWorld::Impl::UpdateSolverIterations() {
    if (!iterationsDirty && iterationsDefault == self->defaultSolverIterations) return;
    iterationsDirty = false;
    iterationsDefault = self->defaultSolverIterations;
    int n = std::clamp(self->defaultSolverIterations, 1, 255);
    for (auto& b : bodies) n = std::max(n, b->rb->solverIterations());
    if (n != solverIterations) {
        solverIterations = n;
        world->getSolverInfo().m_numIterations = n;
    }
}

// ======================= After the step =======================

void PhysicsWorld::Impl::ClampVelocity(PhysicsBody& b) {
    btRigidBody& body = *b.body;
    btVector3 v = body.getLinearVelocity();
    btVector3 w = body.getAngularVelocity();
    // Zeroed first, because no scaling could bring NaN or infinity back into range.
    if (!Finite(v)) v.setZero();
    if (!Finite(w)) w.setZero();
    // Scaled down first so the length cannot overflow.
    const btScalar maxV = self->maxLinearVelocity;
    const btScalar maxW = b.rb->maxAngularVelocity();
    const btScalar bigV = v.absolute()[v.absolute().maxAxis()];
    // With a limit of 1000, (3e30, 4e30, 0) first becomes (750, 1000, 0), of length 1250, and the
    // next line scales that by 0.8 to (600, 800, 0). Squaring the original would have overflowed a
    // float.
    if (bigV > maxV) v *= maxV / bigV;
    if (v.length2() > maxV * maxV) v *= maxV / v.length();
    const btScalar bigW = w.absolute()[w.absolute().maxAxis()];
    if (bigW > maxW) w *= maxW / bigW;
    if (w.length2() > maxW * maxW) w *= maxW / w.length();
    body.setLinearVelocity(v);
    body.setAngularVelocity(w);
}

// Catches bodies whose state has broken down or that have strayed too far. lastGood is updated
// only for a finite pose inside the bounds, so a body that is put back lands somewhere valid.
void PhysicsWorld::Impl::CheckBounds() {
    const float extent = self->worldBoundsExtent;
    for (auto& bp : bodies) {
        PhysicsBody& b = *bp;
        // Asleep: it has not moved since it was last checked.
        if (b.kinematic || !b.inWorld || b.body->getActivationState() == ISLAND_SLEEPING) continue;
        btRigidBody& body = *b.body;
        const btTransform& t = body.getWorldTransform();
        // DISABLE_SIMULATION is the state Bullet gives an object whose box is absurd, which is how
        // the last branch of updateAabbs shows up here.
        if (!Finite(t) || !Finite(body.getLinearVelocity()) || !Finite(body.getAngularVelocity()) ||
            body.getActivationState() == DISABLE_SIMULATION) {
            Log::Error("Rigidbody \"", b.rb->gameObject()->name, "\" reached a non-finite state; put back to its last pose and asleep");
            body.setCenterOfMassTransform(b.lastGood);
            // The body is put to sleep at another place, so its box must be taken once more there.
            b.sleepingBoxSet = false;
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(ISLAND_SLEEPING);
            continue;
        }
        const btVector3& o = t.getOrigin();
        const bool outside = std::fabs(o.x()) > extent || std::fabs(o.y()) > extent || std::fabs(o.z()) > extent;
        if (outside) {
            // Warns once per excursion: the flag is cleared only when the body is found inside
            // again. Unlike the case above, the pose is kept and only the motion stops.
            if (!b.outOfBounds) {
                Log::Warning("Rigidbody \"", b.rb->gameObject()->name, "\" left the world bounds (", extent, " m); put to sleep");
                b.outOfBounds = true;
            }
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(ISLAND_SLEEPING);
        } else {
            b.outOfBounds = false;
            b.lastGood = t;
        }
    }
}

// Copies the step's results to the transforms and rebuilds the list of live bodies. It goes
// parents first, because writing a parent drags its children along and a child's own pose must be
// written after that to hold.
void PhysicsWorld::Impl::WriteBack() {
    SortDepthIfNeeded();
    live.clear();
    for (PhysicsBody* bp : depthOrder) {
        PhysicsBody& b = *bp;
        Transform& t = *b.tf;
        b.listed = true;
        if (b.kinematic) {
            live.push_back(bp);
            if (b.hasTarget) {
                // A target lasts one step. SyncBodies has already placed the Bullet body there;
                // the transform catches up here.
                b.hasTarget = false;
                WritePose(b, b.targetPos, b.targetRot);
            }
            continue;
        }
        // Done for sleeping bodies too, so that the two poses meet and an interpolated body comes
        // to rest instead of replaying its last move.
        b.prevPos = b.curPos;
        b.prevRot = b.curRot;
        if (!b.body->isActive() && t.changeCount() == b.transformCount) {
            // Asleep where it was: left out of the passes until something stirs it, unless a
            // body above it is in them (its writes drag this one along).
            const PhysicsBody* above = ParentBody(b);
            // The parent's flag is already settled for this round, since depthOrder puts it
            // earlier.
            b.listed = above && above->listed;
            if (b.listed) live.push_back(bp);
            else RecordStart(b);  // what the next step would find, unless something stirs it first
            continue;
        }
        live.push_back(bp);
        const btTransform o = BodyObjectPose(b);
        b.curPos = En(o.getOrigin());
        b.curRot = En(o.getRotation());
        WritePose(b, b.curPos, b.curRot);
    }
    liveStale = false;
}

// ======================= Sync =======================

void PhysicsWorld::Sync() {
    Impl& m = *impl_;
    g_impl = &m;
    // Comes first because it can change owners and mark the depth order dirty, which the sort
    // below then picks up.
    m.SyncBodies();
    for (auto& j : m.joints) m.SyncJoint(*j);
    m.SortDepthIfNeeded();
    m.UpdateSolverIterations();
}

// A lighter Sync for queries, without joints, depth order or solver settings. It returns early
// when nothing has changed. Mesh versions are checked one by one because editing a mesh does not
// show in the transform change count.
void PhysicsWorld::Impl::SyncForQuery() {
    g_impl = this;
    bool meshEdited = false;
    for (int slot : meshSlots) {
        const ColliderRec& c = slots[static_cast<std::size_t>(slot)];
        if (static_cast<const MeshCollider*>(c.collider)->meshVersion() != c.builtMesh) meshEdited = true;
    }
    if (!pending && !meshEdited && syncedTransforms == Transform::anyChangeCount()) return;
    SyncBodies();
}

void PhysicsWorld::Impl::SyncBodies() {
    Impl& m = *this;
    const float dt = Time::fixedDeltaTime();
    // Ownership is settled before the main loop, which treats a collider quite differently with
    // and without a body.
    if (m.ownersDirty) {
        m.ownersDirty = false;
        m.liveStale = true;
        for (std::size_t i = 0; i < m.slots.size(); ++i)
            if (m.slots[i].collider) m.SetOwner(static_cast<int>(i), m.FindOwner(m.slots[i]));
        m.depthDirty = true;
    }
    for (std::size_t i = 0; i < m.slots.size(); ++i) {
        ColliderRec& c = m.slots[i];
        if (!c.collider) continue;
        Transform& t = *c.tf;
        bool moved = false;
        bool refilter = false;
        const int layer = c.collider->gameObject()->layer;
        if (layer != c.layer) {
            c.layer = layer;
            refilter = true;
            m.liveStale = true;
        }
        if (t.changeCount() != c.transformCount) {
            c.transformCount = t.changeCount();
            m.liveStale = true;
            // A change of parent may be behind the new count, so the owner is looked up again. The
            // scale is compared as well because it is built into the shape.
            PhysicsBody* owner = m.FindOwner(c);
            if (owner != c.owner) m.SetOwner(static_cast<int>(i), owner);
            if (!(t.lossyScale() == c.builtScale)) c.shapeDirty = true;
            moved = true;
        }
        if (c.isMesh) {
            auto* mc = static_cast<MeshCollider*>(c.collider);
            if (mc->meshVersion() != c.builtMesh) {
                m.liveStale = true;
                // Skipped when the shape is already due for a rebuild, which will read the new
                // mesh anyway.
                if (!c.shapeDirty && m.ReshapeHullInPlace(c, *mc)) {
                    if (c.owner) c.owner->childMoved = true;
                } else {
                    c.shapeDirty = true;
                }
            }
        }
        if (c.owner) {
            if (c.shapeDirty) c.owner->shapeDirty = true;
            else if (moved && !c.owner->shapeDirty && c.shape) {
                const btTransform local = m.ObjectPose(*c.owner->tf).inverse() * m.ObjectPose(t) * m.ShapeOffset(c);
                // Moving a body also raises the counts of the colliders below it, but their pose
                // relative to it stays the same. Only a real shift within the body passes this
                // test; the tolerance absorbs rounding.
                if (!Near(local, c.local, 1e-5f)) {
                    PhysicsBody& o = *c.owner;
                    if (o.compound && c.childIndex >= 0 && c.childIndex < o.compound->getNumChildShapes() &&
                        o.compound->getChildShape(c.childIndex) == c.shape.get()) {
                        // A child moved within its body: move the compound's child only (the centre of mass
                        // and inertia stay until the body is rebuilt).
                        c.local = local;
                        c.childInBody = btTransform(btQuaternion::getIdentity(), -Bt(o.com)) * local;
                        // The false leaves the compound's bounds alone; the body loop recalculates
                        // them once, however many children moved.
                        o.compound->updateChildTransform(c.childIndex, c.childInBody, false);
                        o.childMoved = true;
                    } else {
                        o.shapeDirty = true;
                    }
                }
            }
            if (refilter) m.Refilter(c);
        } else {
            // A collider without a body is a static object of its own, so it is built and placed
            // right here instead of waiting for the body loop.
            if (c.shapeDirty) {
                m.BuildShape(c);
                m.PlaceStatic(c);
            } else if (moved || !c.inWorld) {
                m.PlaceStatic(c);
            }
            if (refilter) m.Refilter(c);
        }
    }
    // Runs after the colliders, whose loop sets the shapeDirty and childMoved flags read here.
    for (auto& bp : m.bodies) {
        PhysicsBody& b = *bp;
        Transform& t = *b.tf;
        const bool firstSync = b.transformCount == kNeverSeen;
        const bool teleported = t.changeCount() != b.transformCount;
        if (b.shapeDirty) m.RebuildBody(b);
        else if (b.childMoved && b.compound) {
            b.compound->recalculateLocalAabb();
            // Refreshed at once so that a query right after this sync finds the new bounds without
            // waiting for a step.
            if (b.inWorld) m.world->updateSingleAabb(b.body.get());
            b.body->activate(true);
            m.liveStale = true;
        }
        b.childMoved = false;
        // RebuildBody has set settingsDirty, so a rebuilt body always passes through here and
        // returns to the world. A new fixed time step also counts, as the damping was worked out
        // for the old one.
        if (b.settingsDirty || b.appliedDt != dt) m.ApplySettings(b, dt);
        if (teleported) {
            b.transformCount = t.changeCount();
            m.liveStale = true;
            const btTransform pose = m.ComPose(b, m.ObjectPose(t));
            if (b.kinematic) {
                b.body->setWorldTransform(pose);
            } else {
                b.body->setCenterOfMassTransform(pose);
                b.sleepingBoxSet = false;
                if (!firstSync) b.body->activate(true);
                // Both poses are set, so an interpolated body jumps to the new place instead of
                // gliding there.
                b.curPos = b.prevPos = t.position();
                b.curRot = b.prevRot = t.rotation();
            }
        }
        // Comes after the teleport, so a pending target wins over it. Only the Bullet body moves
        // now; the transform follows in WriteBack.
        if (b.kinematic && b.hasTarget) b.body->setWorldTransform(m.ComPose(b, Pose(b.targetPos, b.targetRot)));
    }
    pending = false;
    // Lets SyncForQuery return early until some transform changes again.
    syncedTransforms = Transform::anyChangeCount();
}

} // namespace engine

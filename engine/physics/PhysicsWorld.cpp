/*
 * Couples the engine's rigidbodies, colliders and joints to one Bullet world. The component hooks
 * mostly record a change and raise flags, and the next sync does the heavier rebuilding. A step
 * syncs first, then runs Bullet, writes poses back to the transforms and finally dispatches
 * contacts. After the frame's steps, interpolating bodies are shown at in-between poses, which
 * OnBeginFrame undoes before game code goes on from the physics poses. Components and records
 * point at each other with plain pointers, so removal and teardown must clear both sides before
 * anything is freed.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/HullShape.h"
#include "engine/physics/JointAwareDispatcher.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {
// The last engine asked for its world, and that world: every body accessor asks, and the
// engine's module list is a walk of casts. A world forgets itself here when it goes.
const Engine* g_lastEngine = nullptr;
// Set and cleared together with g_lastEngine: Get dereferences it as soon as the engine matches.
PhysicsWorld* g_lastWorld = nullptr;

// Exact comparison, meant for finding bodies that have not moved at all. A quaternion and its
// negation count as different here, though they describe the same rotation.
bool SameRotation(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
} // namespace

// Belongs to the world constructed last. A world being destroyed clears it only while it still
// points at its own Impl.
PhysicsWorld::Impl* g_impl = nullptr;

// ======================= Module =======================

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.self = this;
    btDefaultCollisionConstructionInfo configInfo;
    // Bullet takes collision algorithms from a pool of fixed-size elements, so an element must
    // hold the larger of the two custom ones. Another algorithm class registered below has to be
    // added to this maximum.
    configInfo.m_customCollisionAlgorithmMaxElementSize = static_cast<int>(std::max(sizeof(ConvexPairAlgorithm), sizeof(CompoundPairAlgorithm)));
    m.config = std::make_unique<btDefaultCollisionConfiguration>(configInfo);
    m.dispatcher = std::make_unique<JointAwareDispatcher>(m.config.get());
    m.convexPairs.world = &m;
    // At least one side of each non-sphere pair is a hull. Box against box never comes up, so it
    // keeps Bullet's own algorithm, while hull against box, hull against hull and sphere against
    // any of the three go to convexPairs.
    for (int hull : {static_cast<int>(CONVEX_HULL_SHAPE_PROXYTYPE), HullShape::kShapeType})
        for (int convex : {static_cast<int>(BOX_SHAPE_PROXYTYPE), static_cast<int>(CONVEX_HULL_SHAPE_PROXYTYPE), HullShape::kShapeType}) {
            // Bullet looks the function up by the ordered pair of shape types, so each pair is
            // registered both ways round.
            m.dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, convex, &m.convexPairs);
            m.dispatcher->registerCollisionCreateFunc(convex, SPHERE_SHAPE_PROXYTYPE, &m.convexPairs);
            m.dispatcher->registerCollisionCreateFunc(hull, convex, &m.convexPairs);
            m.dispatcher->registerCollisionCreateFunc(convex, hull, &m.convexPairs);
        }
    // A compound against a body of any other kind (two compounds keep Bullet's algorithm).
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
        if (other == COMPOUND_SHAPE_PROXYTYPE) continue;
        // Two separate creators, because the algorithm must know whether the compound is the first
        // or the second body of the pair.
        m.dispatcher->registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, &m.compoundPairs);
        m.dispatcher->registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE, &m.otherCompoundPairs);
    }
    // From here each object keeps plain pointers to ones built before it: the broadphase to the
    // pair cache, the world to the dispatcher, broadphase, solver and configuration. The order of
    // construction follows from that.
    m.pairCache = std::make_unique<IndexedPairCache>();
    m.broadphase = std::make_unique<SweepBroadphase>(m.pairCache.get());
    m.solver = MakeJointSolver(m);
    m.world = std::make_unique<SleepAwareWorld>(m, m.dispatcher.get(), m.broadphase.get(), m.solver.get(), m.config.get());
    m.world->setGravity(Bt(gravity_));
    m.filter = MakePairFilter(m);
    m.world->getPairCache()->setOverlapFilterCallback(m.filter.get());
    m.world->getSolverInfo().m_numIterations = defaultSolverIterations;
    // A single Bullet global shared by the whole process. Bullet calls it only for contacts where
    // an object carries CF_CUSTOM_MATERIAL_CALLBACK, which is why ColliderChanged keeps that flag
    // when it rewrites the others.
    gContactAddedCallback = &OnContactAdded;
    // Contact lists start at the size of a pile-up, so steps seldom grow them (growth allocates).
    m.pairs.reserve(512);
    m.previousPairs.reserve(512);
    m.points.reserve(2048);
    m.rawPoints.reserve(2048);
    m.consumedPairs.reserve(512);
    m.record.contacts.reserve(64);
    m.filteredManifolds.reserve(256);
    m.scratchUsed.reserve(64);
    g_impl = &m;
}

// Components may outlive the world, so each one's link back to its record is cleared, and their
// later calls find no body, joint or slot.
PhysicsWorld::~PhysicsWorld() {
    if (g_lastWorld == this) {
        g_lastEngine = nullptr;
        g_lastWorld = nullptr;
    }
    Impl& m = *impl_;
    // Constraints go before bodies because they refer to the bodies they join.
    for (auto& j : m.joints) {
        m.DropConstraint(*j);
        j->joint->joint_ = nullptr;
    }
    for (auto& b : m.bodies) {
        m.RemoveFromWorld(*b);
        b->rb->body_ = nullptr;
    }
    for (ColliderRec& c : m.slots) {
        m.RemoveStaticObject(c);
        // Free slots stay in the list with a null collider.
        if (c.collider) c.collider->slot_ = -1;
    }
    m.joints.clear();
    m.bodies.clear();
    m.slots.clear();
    // Destroyed by hand while the dispatcher, broadphase and solver it points at still exist.
    m.world.reset();
    if (g_impl == &m) g_impl = nullptr;
}

// Creates the world on first use and remembers it, so repeated calls for the same engine cost one
// comparison.
PhysicsWorld& PhysicsWorld::Get() {
    Engine& e = Engine::Current();
    if (&e == g_lastEngine) return *g_lastWorld;
    PhysicsWorld& w = e.GetOrAddModule<PhysicsWorld>();
    g_lastEngine = &e;
    g_lastWorld = &w;
    return w;
}

// Unlike Get, never creates a world: null when there is no engine or it has no physics yet.
PhysicsWorld* PhysicsWorld::Find() {
    if (!Engine::HasCurrent()) return nullptr;
    const Engine& e = Engine::Current();
    if (&e == g_lastEngine) return g_lastWorld;
    return e.GetModule<PhysicsWorld>();
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
// Removed colliders leave empty slots behind, so the list's size would count too many: five slots
// with two freed give 3.
int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (const ColliderRec& c : impl_->slots) n += c.collider != nullptr;
    return n;
}
// A joint whose constraint is not built, for example after one of its bodies was removed, is not
// counted.
int PhysicsWorld::jointCount() const {
    int n = 0;
    for (const auto& j : impl_->joints) n += j->constraint != nullptr;
    return n;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    if (!Finite(g)) {
        Log::Error("Physics gravity: refused a non-finite value");
        return;
    }
    if (g == gravity_) return;  // no change: sleeping bodies stay asleep
    gravity_ = g;
    impl_->liveStale = true;
    impl_->world->setGravity(Bt(g));
    // Bullet passes a new world gravity on to active bodies only, so sleeping ones get it here and
    // are woken to react to it. Bodies that are kinematic or do not use gravity are not disturbed.
    for (auto& b : impl_->bodies)
        if (!b->kinematic && b->rb->useGravity()) {
            b->body->setGravity(Bt(g));
            b->body->activate(true);
        }
}

void PhysicsWorld::IgnoreLayerCollision(int l1, int l2, bool ignore) {
    if (l1 < 0 || l1 > 31 || l2 < 0 || l2 > 31) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31 (got ", l1, ", ", l2, ")");
        return;
    }
    Impl& m = *impl_;
    // Read before the masks change, so that pairs are refiltered only if the setting really flips.
    const bool was = !m.LayersCollide(l1, l2);
    m.liveStale = true;
    if (ignore) {
        // The table is kept symmetric, so either layer can be looked up first. Ignoring layers 3
        // and 5 sets bit 5 in entry 3 and bit 3 in entry 5; with equal layers both lines set the
        // same bit.
        m.layerIgnore[l1] |= 1u << l2;
        m.layerIgnore[l2] |= 1u << l1;
    } else {
        m.layerIgnore[l1] &= ~(1u << l2);
        m.layerIgnore[l2] &= ~(1u << l1);
    }
    if (was != ignore)
        for (ColliderRec& c : m.slots)
            if (c.collider && (c.layer == l1 || c.layer == l2)) m.Refilter(c);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int l1, int l2) const {
    // Layers out of range count as colliding, without a log entry.
    if (l1 < 0 || l1 > 31 || l2 < 0 || l2 > 31) return false;
    return !impl_->LayersCollide(l1, l2);
}

// Pairs are stored by instance id rather than by slot, so the setting can be made before either
// collider is in the world.
void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    Impl& m = *impl_;
    const bool changed = ignore ? m.ignoredPairs.Insert(a.instanceId(), b.instanceId())
                                : m.ignoredPairs.Erase(a.instanceId(), b.instanceId());
    if (!changed) return;
    m.liveStale = true;
    // A collider outside the world has no record, and there is nothing of its to refilter.
    ColliderRec* ra = m.Rec(a.slot_);
    ColliderRec* rb = m.Rec(b.slot_);
    if (ra) m.Refilter(*ra, rb);
    if (rb) m.Refilter(*rb, ra);
}

void PhysicsWorld::SetInPlaceRefilter(bool on) { impl_->inPlaceRefilter = on; }

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
    return impl_->ignoredPairs.Contains(a.instanceId(), b.instanceId());
}

// The order matters: transform changes enter Bullet before it steps, and contacts are dispatched
// last, when the transforms already hold the new poses.
void PhysicsWorld::OnPhysicsStep(float seconds) {
    Impl& m = *impl_;
    ++m.stepStamp;
    Sync();
    // Cleared before the solver runs, so no impulse of the previous step is taken for one of this
    // step.
    for (auto& j : m.joints) {
        j->linearImpulse.setZero();
        j->angularImpulse.setZero();
    }
    // Bodies the last write-back left out have stood still since, with its record of their start.
    for (PhysicsBody* b : m.Visited()) {
        if (!b->kinematic && b->body->isActive()) m.ClampVelocity(*b);  // a sleeping body stands still
        m.RecordStart(*b);
    }
    // With zero substeps allowed, Bullet makes one step of exactly `seconds` and keeps no time
    // accumulator of its own. The engine already divides time into fixed steps.
    m.world->stepSimulation(seconds, 0, seconds);
    ++steps_;
    m.AfterStepJoints(seconds);
    m.CheckBounds();
    m.WriteBack();
    m.RecordCounts();
    m.GatherContacts();
    m.DispatchContacts();
}

// Shows interpolating bodies between physics poses for the frame about to be drawn. Bullet's own
// poses are not touched.
void PhysicsWorld::OnAfterPhysicsSteps() {
    Impl& m = *impl_;
    // Parents must come before their children, because writing a parent's pose carries the
    // children's transforms along.
    m.SortDepthIfNeeded();
    const std::vector<PhysicsBody*>& visited = m.Visited();
    bool any = false;
    for (PhysicsBody* b : visited)
        if (b->rb->interpolation() != RigidbodyInterpolation::None && !b->kinematic) any = true;
    if (!any) return;
    const TimeState& ts = Engine::Current().time();
    const float step = static_cast<float>(ts.fixedDeltaTime);
    // The share of a step that has passed since the last one: 0.005 s left over at a step of 0.02
    // s gives 0.25. A step of zero gives 0 instead of a division.
    const float alpha = step > 0 ? std::clamp(static_cast<float>(ts.accumulator / ts.fixedDeltaTime), 0.f, 1.f) : 0.f;
    // Decided for all bodies before the first write. Inside the loop, a child dragged by its
    // parent's write would look as if game code had moved it.
    m.MarkClean(visited);
    // Only bodies nobody moved since the step are shown interpolated.
    for (PhysicsBody* b : visited) {
        b->interpolatedShown = false;
        if (b->kinematic || !b->clean) continue;
        // Asleep where the last step left it, and not dragged by a parent written above: the
        // transform already shows that pose.
        if (!b->body->isActive() && b->prevPos == b->curPos && SameRotation(b->prevRot, b->curRot) &&
            b->tf->changeCount() == b->transformCount)
            continue;
        const RigidbodyInterpolation mode = b->rb->interpolation();
        if (mode == RigidbodyInterpolation::Interpolate) {
            // Runs up to one step behind physics: from x = 1 to x = 2 with alpha 0.25 the body is
            // shown at 1.25.
            m.WritePose(*b, Vector3::LerpUnclamped(b->prevPos, b->curPos, alpha),
                        Quaternion::SlerpUnclamped(b->prevRot, b->curRot, alpha));
            // Tells OnBeginFrame that the transform does not hold the physics pose.
            b->interpolatedShown = true;
        } else if (mode == RigidbodyInterpolation::Extrapolate) {
            // Guesses ahead from the last pose: at 50 m/s, alpha 0.25 and a 0.02 s step the body
            // is shown 0.25 m further on. Only the position is carried forward; the rotation stays
            // that of the last step.
            const Vector3 v = En(b->body->getLinearVelocity());
            m.WritePose(*b, b->curPos + v * (alpha * step), b->curRot);
            b->interpolatedShown = true;
        } else if (b->tf->changeCount() != b->transformCount) {
            m.WritePose(*b, b->curPos, b->curRot);  // dragged along by an interpolated parent
        }
    }
    // Takes note of the writes above, so the next MarkClean does not mistake them for moves by
    // game code.
    m.RecordClean(visited);
}

void PhysicsWorld::OnBeginFrame() {
    Impl& m = *impl_;
    // Bodies removed since the last step (a scene load) must not be visited.
    m.SortDepthIfNeeded();
    const std::vector<PhysicsBody*>& visited = m.Visited();
    bool any = false;
    for (PhysicsBody* b : visited) any = any || b->interpolatedShown;
    if (!any) return;
    // Put the physics pose back on bodies shown interpolated, unless game code moved them since
    // (then the move is a teleport, picked up before the next step).
    m.MarkClean(visited);
    for (PhysicsBody* b : visited) {
        // Cleared even for bodies skipped below, so one that game code has moved is not put back
        // in a later frame.
        const bool shown = b->interpolatedShown;
        b->interpolatedShown = false;
        if (b->kinematic || !b->clean) continue;
        // The second condition catches bodies not shown interpolated themselves but dragged when
        // their parent's pose was put back.
        if (shown || b->tf->changeCount() != b->transformCount) m.WritePose(*b, b->curPos, b->curRot);
    }
    m.RecordClean(visited);
}

// ======================= Component hooks =======================

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
    Impl& m = *impl_;
    assert(!rb.body_);
    auto b = std::make_unique<PhysicsBody>();
    b->rb = &rb;
    b->tf = rb.transform();
    b->id = rb.instanceId();
    b->seq = ++m.seq;
    b->kinematic = rb.isKinematic();
    m.CreateBody(*b);
    // Velocities kept by the component while it had no body. RemoveRigidbody saves them there, so
    // motion survives being taken out and added again.
    b->body->setLinearVelocity(Bt(rb.pendingVelocity_));
    b->body->setAngularVelocity(Bt(rb.pendingAngularVelocity_));
    rb.body_ = b.get();
    m.bodies.push_back(std::move(b));
    m.liveStale = true;
    m.iterationsDirty = true;
    // Colliders already in the world may belong to this body now; the next sync assigns them.
    m.ownersDirty = true;
    m.pending = true;
    m.depthDirty = true;
}

// Every plain pointer to the body is dropped before it is erased near the end, which frees it. New
// code that stores a body pointer needs a matching step here.
void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
    Impl& m = *impl_;
    PhysicsBody* b = rb.body_;
    if (!b) return;
    rb.pendingVelocity_ = En(b->body->getLinearVelocity());
    rb.pendingAngularVelocity_ = En(b->body->getAngularVelocity());
    // Only the constraint goes. The joint's record stays, since its component still exists.
    for (auto& j : m.joints)
        if (j->a == b || j->b == b) m.DropConstraint(*j);
    // The colliders themselves remain in the world: without an owner and marked dirty, they are
    // built anew at the next sync.
    for (int slot : b->colliders) {
        ColliderRec& c = m.slots[static_cast<std::size_t>(slot)];
        c.owner = nullptr;
        c.shapeDirty = true;
    }
    b->colliders.clear();
    // Must come before the removal, which drops the manifolds that tell who is touching the body.
    if (b->inWorld) m.WakeTouching(b->body.get());
    m.RemoveFromWorld(*b);
    // Removing it from the world drops the manifolds of its pairs; one left over from elsewhere
    // would point at freed memory once the body goes (woken through at teardown).
    m.DropManifoldsOf(b->body.get());
    b->body->setCollisionShape(&m.emptyShape);
    rb.body_ = nullptr;
    // The depth order is walked before it is next sorted (OnBeginFrame): it must not keep `b`.
    m.depthOrder.erase(std::remove(m.depthOrder.begin(), m.depthOrder.end(), b), m.depthOrder.end());
    m.live.erase(std::remove(m.live.begin(), m.live.end(), b), m.live.end());
    for (auto& other : m.bodies)
        if (other->parentBody == b) other->parentKnown = false;
    m.liveStale = true;
    m.iterationsDirty = true;
    m.bodies.erase(std::find_if(m.bodies.begin(), m.bodies.end(), [b](const auto& p) { return p.get() == b; }));
    m.ownersDirty = true;
    m.pending = true;
    m.depthDirty = true;
}

void PhysicsWorld::RigidbodySettingsChanged(Rigidbody& rb) {
    impl_->pending = true;
    impl_->liveStale = true;
    if (rb.body_) rb.body_->settingsDirty = true;
}

void PhysicsWorld::RigidbodyIterationsChanged() { impl_->iterationsDirty = true; }

void PhysicsWorld::RigidbodyMassChanged(Rigidbody& rb) {
    PhysicsBody* b = rb.body_;
    if (!b) return;
    impl_->pending = true;
    impl_->liveStale = true;
    // The quick rescale below serves until the next sync; this flag has the mass properties worked
    // out in full then.
    b->shapeDirty = true;
    // Forces given before the next step already see the new mass.
    if (!b->kinematic && !rb.isKinematic()) {
        // Bullet stores the inverse mass. If that is zero, the new mass stands in for the old and
        // the ratio becomes 1.
        const btScalar old = b->body->getInvMass() > 0 ? 1 / b->body->getInvMass() : rb.mass();
        // For an unchanged shape, inertia grows in proportion to mass: from 2 kg to 6 kg it
        // triples.
        b->inertia = b->inertia * (rb.mass() / old);
        b->body->setMassProps(rb.mass(), Bt(b->inertia));
        // Bullet caches the tensor in world space, and torques given before the next step use that
        // copy.
        b->body->updateInertiaTensor();
    }
}

void PhysicsWorld::AddCollider(Collider& c) {
    Impl& m = *impl_;
    assert(c.slot_ < 0);
    int slot;
    // Freed slots are reused and others never shift, so the index a collider holds stays good
    // until it is removed.
    if (!m.freeSlots.empty()) {
        slot = m.freeSlots.back();
        m.freeSlots.pop_back();
    } else {
        slot = static_cast<int>(m.slots.size());
        m.slots.emplace_back();
    }
    ColliderRec& r = m.slots[static_cast<std::size_t>(slot)];
    r = ColliderRec{};
    r.collider = &c;
    r.tf = c.transform();
    r.id = c.instanceId();
    r.trigger = c.isTrigger();
    r.layer = c.gameObject()->layer;
    r.isMesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
    if (r.isMesh) m.meshSlots.push_back(slot);
    m.pending = true;
    c.slot_ = slot;
    // A collider with no body above it stays unowned here and is left to the next sync.
    PhysicsBody* owner = m.FindOwner(r);
    if (owner) m.SetOwner(slot, owner);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    Impl& m = *impl_;
    ColliderRec* r = m.Rec(c.slot_);
    if (!r) return;
    const int slot = c.slot_;
    m.pending = true;
    m.liveStale = true;
    if (r->isMesh) m.meshSlots.erase(std::find(m.meshSlots.begin(), m.meshSlots.end(), slot));
    // Detaching comes first, so that the rebuild below leaves this collider out of its old owner's
    // compound.
    if (r->owner) m.SetOwner(slot, nullptr);
    m.RemoveStaticObject(*r);
    // The owner's compound still points at the shape: rebuild it before the shape goes.
    for (auto& b : m.bodies)
        if (b->shapeDirty) m.RebuildBody(*b);
    *r = ColliderRec{};
    c.slot_ = -1;
    // Offered for reuse only once the record is empty and the collider has forgotten its slot.
    m.freeSlots.push_back(slot);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    ColliderRec* r = impl_->Rec(c.slot_);
    if (!r) return;
    impl_->pending = true;
    impl_->liveStale = true;
    if (r->trigger != c.isTrigger()) {
        r->trigger = c.isTrigger();
        // A collider on a body is part of that body's compound, so the compound is rebuilt. A
        // static one has its own Bullet object and only needs new flags; the call replaces the
        // whole set, so the unchanged flags are repeated.
        if (r->owner) r->owner->shapeDirty = true;
        else if (r->object) r->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                                         btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                                         (r->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        impl_->Refilter(*r);
    }
    // A new mesh is compared with the built one at the next sync, which may reshape a hull in place.
    if (dynamic_cast<MeshCollider*>(&c) && r->shape) return;
    r->shapeDirty = true;
    if (r->owner) r->owner->shapeDirty = true;
}

// Ignored pairs are forgotten here and not in RemoveCollider, so a collider taken out and added
// again keeps them.
void PhysicsWorld::ColliderDestroyed(Collider& c) {
    impl_->ignoredPairs.EraseAllOf(c.instanceId());
}

// Only makes the record; no constraint is built yet.
void PhysicsWorld::AddJoint(ConfigurableJoint& j) {
    Impl& m = *impl_;
    auto rec = std::make_unique<PhysicsJoint>();
    rec->joint = &j;
    rec->seq = ++m.seq;
    j.joint_ = rec.get();
    m.joints.push_back(std::move(rec));
}

void PhysicsWorld::RemoveJoint(ConfigurableJoint& j) {
    Impl& m = *impl_;
    PhysicsJoint* rec = j.joint_;
    if (!rec) return;
    // The constraint must leave the Bullet world before the record holding it is erased.
    m.DropConstraint(*rec);
    j.joint_ = nullptr;
    m.joints.erase(std::find_if(m.joints.begin(), m.joints.end(), [rec](const auto& p) { return p.get() == rec; }));
}

// ======================= Body state =======================

Vector3 PhysicsWorld::BodyVelocity(const PhysicsBody& b) { return En(b.body->getLinearVelocity()); }

void PhysicsWorld::SetBodyVelocity(PhysicsBody& b, const Vector3& v) {
    impl_->liveStale = true;
    if (b.kinematic) return;
    b.body->setLinearVelocity(Bt(v));
    // A zero velocity does not wake a sleeping body.
    if (v.sqrMagnitude() > 0) b.body->activate(true);
}

Vector3 PhysicsWorld::BodyAngularVelocity(const PhysicsBody& b) { return En(b.body->getAngularVelocity()); }

void PhysicsWorld::SetBodyAngularVelocity(PhysicsBody& b, const Vector3& w) {
    impl_->liveStale = true;
    if (b.kinematic) return;
    b.body->setAngularVelocity(Bt(w));
    if (w.sqrMagnitude() > 0) b.body->activate(true);
}

Vector3 PhysicsWorld::BodyPosition(const PhysicsBody& b) { return En(Impl::BodyObjectPose(b).getOrigin()); }

Quaternion PhysicsWorld::BodyRotation(const PhysicsBody& b) { return En(Impl::BodyObjectPose(b).getRotation()); }

// Derives the pose once for both results, where BodyPosition and BodyRotation would each do so.
void PhysicsWorld::BodyPose(const PhysicsBody& b, Vector3& position, Quaternion& rotation) {
    const btTransform pose = Impl::BodyObjectPose(b);
    position = En(pose.getOrigin());
    rotation = En(pose.getRotation());
}

void PhysicsWorld::TeleportBody(PhysicsBody& b, const Vector3& p, const Quaternion& r) {
    impl_->liveStale = true;
    b.tf->SetPositionAndRotation(p, r);  // children and the step pick it up from the transform
    // Bullet places a body by its centre of mass, so the object's pose is converted. Setting it
    // now lets reads before the next step see the new place; velocity is kept.
    if (!b.kinematic) b.body->setCenterOfMassTransform(impl_->ComPose(b, Pose(p, r)));
}

// The target waits for the next step, and a later call before then replaces it. A body that is not
// kinematic is teleported at once.
void PhysicsWorld::MoveKinematic(PhysicsBody& b, const Vector3& p, const Quaternion& r) {
    impl_->liveStale = true;
    if (!b.kinematic) {
        TeleportBody(b, p, r);
        return;
    }
    b.hasTarget = true;
    impl_->pending = true;
    b.targetPos = p;
    b.targetRot = r;
}

void PhysicsWorld::AddBodyForce(PhysicsBody& b, const Vector3& f, ForceMode mode) {
    impl_->liveStale = true;
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    const btScalar mass = b.rb->mass();
    switch (mode) {
        case ForceMode::Force: body.applyCentralForce(Bt(f)); break;
        // Multiplied by mass so that the solver's division cancels it: 3 m/s² on 4 kg becomes a
        // force of 12 N.
        case ForceMode::Acceleration: body.applyCentralForce(Bt(f) * mass); break;
        case ForceMode::Impulse: body.applyCentralImpulse(Bt(f)); break;
        // Setting a velocity bypasses the linear factor that Bullet applies to forces and
        // impulses, so it is applied by hand to keep locked axes still.
        case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + Bt(f) * body.getLinearFactor()); break;
    }
    // Bullet does not wake a body when a force is applied. Even a zero force wakes it here.
    body.activate(true);
}

void PhysicsWorld::AddBodyForceAtPosition(PhysicsBody& b, const Vector3& f, const Vector3& point, ForceMode mode) {
    impl_->liveStale = true;
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    // Bullet expects the offset from the centre of mass, along world axes.
    const btVector3 rel = Bt(point) - body.getWorldTransform().getOrigin();
    const btScalar mass = b.rb->mass();
    switch (mode) {
        case ForceMode::Force: body.applyForce(Bt(f), rel); break;
        case ForceMode::Acceleration: body.applyForce(Bt(f) * mass, rel); break;
        case ForceMode::Impulse: body.applyImpulse(Bt(f), rel); break;
        // Mass times the wanted change is the impulse that gives it to the centre of mass; the
        // offset adds spin as well.
        case ForceMode::VelocityChange: body.applyImpulse(Bt(f) * mass, rel); break;
    }
    body.activate(true);
}

void PhysicsWorld::AddBodyTorque(PhysicsBody& b, const Vector3& t, ForceMode mode) {
    impl_->liveStale = true;
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    switch (mode) {
        case ForceMode::Force: body.applyTorque(Bt(t)); break;
        // Torque is inertia times angular acceleration, and Bullet keeps only the inverse world
        // tensor, so it is inverted back.
        case ForceMode::Acceleration: body.applyTorque(body.getInvInertiaTensorWorld().inverse() * Bt(t)); break;
        case ForceMode::Impulse: body.applyTorqueImpulse(Bt(t)); break;
        case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + Bt(t) * body.getAngularFactor()); break;
    }
    body.activate(true);
}

Vector3 PhysicsWorld::BodyCenterOfMass(PhysicsBody& b) {
    // The centre of mass follows from the colliders, so a pending shape change is applied before
    // it is read.
    if (b.shapeDirty) impl_->SyncBodies();
    return b.com;
}

Vector3 PhysicsWorld::BodyInertia(PhysicsBody& b) {
    if (b.shapeDirty) impl_->SyncBodies();
    return b.inertia;
}

void PhysicsWorld::BodyBounds(PhysicsBody& b, Vector3& lo, Vector3& hi) {
    if (b.shapeDirty) impl_->SyncBodies();
    btVector3 l, h;
    b.body->getCollisionShape()->getAabb(b.body->getWorldTransform(), l, h);
    lo = En(l);
    hi = En(h);
}

void PhysicsWorld::SleepBody(PhysicsBody& b) {
    impl_->liveStale = true;
    if (b.kinematic) return;
    // Velocities are cleared so the body does not resume its old motion when something wakes it.
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    // The forced form also overrides activation states that the plain setter leaves alone.
    b.body->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeBody(PhysicsBody& b) {
    impl_->liveStale = true;
    if (b.kinematic) return;
    b.body->forceActivationState(ACTIVE_TAG);
    // Also resets the time Bullet counts towards sleep, so the body does not doze off again at
    // once.
    b.body->activate(true);
}

bool PhysicsWorld::IsBodySleeping(const PhysicsBody& b) { return !b.kinematic && !b.body->isActive(); }

// Returns false and leaves lo and hi untouched when the collider has no shape in the world.
bool PhysicsWorld::ColliderBounds(const Collider& c, Vector3& lo, Vector3& hi) {
    Impl& m = *impl_;
    m.SyncForQuery();
    const ColliderRec* r = m.Rec(c.slot_);
    if (!r || !r->shape) return false;
    btTransform pose;
    // A shape on a body is placed relative to the body's centre of mass, so the two poses are
    // combined.
    if (r->owner) pose = r->owner->body->getWorldTransform() * r->childInBody;
    else if (r->object) pose = r->object->getWorldTransform();
    else return false;
    btVector3 l, h;
    r->shape->getAabb(pose, l, h);
    lo = En(l);
    hi = En(h);
    return true;
}

Rigidbody* PhysicsWorld::ColliderBody(const Collider& c) const {
    const ColliderRec* r = impl_->Rec(c.slot_);
    // With a record, the recorded owner decides, and none means a static collider. Without one,
    // the parents are searched, and a rigidbody counts only if it has a body in the world.
    if (r) return r->owner ? r->owner->rb : nullptr;
    Rigidbody* rb = c.gameObject()->GetComponentInParent<Rigidbody>();
    return rb && rb->physicsBody() ? rb : nullptr;
}

} // namespace engine

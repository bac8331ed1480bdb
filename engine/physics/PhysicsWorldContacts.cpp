/*
 * Tags each Bullet contact point with collider slots, filters broadphase pairs and, after a step,
 * turns the contact manifolds into enter, stay and exit callbacks. The slots written by
 * OnContactAdded are what GatherContacts later uses to regroup points by collider pair, whichever
 * Bullet bodies they came from. GatherContacts must run before DispatchContacts: it moves the last
 * step's pairs aside and builds the new ones, and the dispatch compares the two sets. Pairs are
 * gathered in full before user code runs, and the dispatch then goes through weak handles, because
 * a callback may destroy what a pair refers to.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/SceneObject.h"

namespace engine {

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                    int, int) {
    // Both slots must be written before Combine, which looks the colliders up through these
    // fields. A shape chain without a slot gives -1; Combine then finds no record and leaves
    // Bullet's own friction and restitution in place.
    cp.m_partId0 = SlotOf(w0);
    cp.m_partId1 = SlotOf(w1);
    if (g_impl) g_impl->Combine(cp);
    return false;
}


namespace {

// Decides whether two broadphase proxies may form a pair, running the tests from cheapest to
// dearest. A refusal found by walking the colliders is stored under the two proxy ids, so asking
// again costs one lookup. That answer holds until its entry leaves the refused set, even if a
// layer or trigger flag has changed.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(PhysicsWorld::Impl* m) : m_(m) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        RefusedPairs& refused = m_->pairCache->refused();
        if (refused.Contains(p0->m_uniqueId, p1->m_uniqueId)) return false;
        // One interacting collider pair is enough to accept two whole bodies, so an accepted pair
        // can still hold collider pairs that must not interact. GatherContacts therefore
        // classifies each point again.
        if (m_->ObjectsMayInteract(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                   static_cast<const btCollisionObject*>(p1->m_clientObject)))
            return true;
        refused.Insert(p0->m_uniqueId, p1->m_uniqueId);
        return false;
    }

private:
    PhysicsWorld::Impl* m_;
};

} // namespace

std::unique_ptr<btOverlapFilterCallback> MakePairFilter(PhysicsWorld::Impl& m) { return std::make_unique<PairFilter>(&m); }

std::int64_t PhysicsWorld::sweepCandidates() const { return impl_->broadphase->candidates; }
std::int64_t PhysicsWorld::sweepCandidatesPruned() const { return impl_->broadphase->pruned; }
void PhysicsWorld::SetSweepPruning(bool on) { impl_->broadphase->prune = on; }

// ======================= Contacts after the step =======================

void PhysicsWorld::Impl::GatherContacts() {
    // The table's values are positions in the pair list, so list and table have to be swapped
    // together. The old pairs keep point ranges into an array that is refilled below, so those
    // ranges mean nothing from here on.
    std::swap(pairs, previousPairs);
    std::swap(pairIndex, previousIndex);
    pairs.clear();
    pairIndex.Clear();
    points.clear();
    std::vector<RawPoint>& raw = rawPoints;
    raw.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const bool silent = !m->getBody0()->isActive() && !m->getBody1()->isActive();
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderRec* x = Rec(pt.m_partId0);
            ColliderRec* y = Rec(pt.m_partId1);
            if (!x || !y) continue;
            const Interaction it = Classify(*x, *y);
            if (it == Interaction::None) continue;
            const PairKey key = MakeKey(x->id, y->id);
            bool inserted = false;
            // The value offered is the position the new pair will take, so the push_back must
            // follow before another insert. Points from several manifolds land in the same pair
            // when their colliders match.
            const int found = pairIndex.Insert(key, static_cast<int>(pairs.size()), inserted);
            if (inserted) {
                StepPair p;
                p.key = key;
                // Ordering by instance id gives a pair the same first and second side in every
                // step, whichever body Bullet lists as body0.
                const bool xFirst = x->id < y->id;
                ColliderRec& f = xFirst ? *x : *y;
                ColliderRec& s = xFirst ? *y : *x;
                p.first = static_cast<int>(&f - slots.data());
                p.second = static_cast<int>(&s - slots.data());
                p.firstRef = Ref<Collider>(f.collider);
                p.secondRef = Ref<Collider>(s.collider);
                p.firstBody = Ref<Rigidbody>(f.owner ? f.owner->rb : nullptr);
                p.secondBody = Ref<Rigidbody>(s.owner ? s.owner->rb : nullptr);
                p.trigger = it == Interaction::Trigger;
                p.silent = true;
                pairs.push_back(std::move(p));
            }
            // Fetched only after the push_back, which may have moved the whole array.
            StepPair& p = pairs[static_cast<std::size_t>(found)];
            // Starts out true and stays so only while every contributing manifold has two inactive
            // bodies; a single awake one makes the pair report again.
            p.silent = p.silent && silent;
            const bool xFirst = x->id < y->id;
            const btVector3 nB = pt.m_normalWorldOnB;  // from body1 toward body0
            // Total impulse on body0: the normal part plus both friction directions. Body1
            // receives the opposite.
            btVector3 j0 = nB * pt.m_appliedImpulse + pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                           pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2;
            if (p.trigger) j0.setZero();
            StepPoint sp;
            sp.point = En((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // With x as id 9 and y as id 4, y is the first side, so Bullet's normal toward x is
            // flipped to point toward y. The impulse below flips by the same test.
            sp.normal = En(xFirst ? nB : -nB);
            sp.separation = pt.getDistance();
            sp.impulse = p.trigger ? 0.f : pt.m_appliedImpulse;
            p.impulseOnFirst += En(xFirst ? j0 : -j0);
            raw.push_back({found, sp});
        }
    }
    // Points grouped by pair.
    for (const RawPoint& r : raw) ++pairs[static_cast<std::size_t>(r.pair)].pointCount;
    // A counting sort. Raw points of pairs 0, 1, 0 give counts 2 and 1, so the ranges begin at 0
    // and 2 and three points are stored in the order 0, 0, 1.
    int at = 0;
    for (StepPair& p : pairs) {
        p.pointBegin = at;
        at += p.pointCount;
        // Reset to serve as the write cursor below; it is back at the full count once all points
        // are placed.
        p.pointCount = 0;
    }
    points.resize(static_cast<std::size_t>(at));
    for (const RawPoint& r : raw) {
        StepPair& p = pairs[static_cast<std::size_t>(r.pair)];
        points[static_cast<std::size_t>(p.pointBegin + p.pointCount++)] = r.p;
    }
    // Relative velocity at the middle of the contact.
    for (StepPair& p : pairs) {
        if (p.pointCount == 0) continue;
        Vector3 c{};
        for (int k = 0; k < p.pointCount; ++k) c += points[static_cast<std::size_t>(p.pointBegin + k)].point;
        c /= static_cast<float>(p.pointCount);
        // Uses the velocities recorded at the start of the step, since the current ones already
        // include the solver's response. Spin adds w × (c - centre of mass), and a collider with
        // no body counts as standing still.
        auto vel = [&](int slot) {
            const PhysicsBody* o = slots[static_cast<std::size_t>(slot)].owner;
            if (!o) return Vector3::zero();
            return En(o->preV + o->preW.cross(Bt(c) - o->preCom));
        };
        p.relVelOfSecond = vel(p.second) - vel(p.first);
    }
}

namespace {

enum class Phase { Enter, Stay, Exit };

// `o` is the caller's weak handle: a callback that destroys the object ends the loop.
void SendCollision(const Ref<SceneObject>& o, Phase phase, const Collision& c) {
    // Size and component are read anew on each pass because a callback may change the component
    // list.
    for (std::size_t i = 0; o && i < o->components().size(); ++i) {
        Component* comp = o->components()[i].get();
        if (comp->IsPendingDestroy()) continue;
        switch (phase) {
            case Phase::Enter: comp->OnCollisionEnter(c); break;
            case Phase::Stay: comp->OnCollisionStay(c); break;
            case Phase::Exit: comp->OnCollisionExit(c); break;
        }
    }
}

// Takes its own weak handles and stops as soon as the receiver or the other collider is gone,
// since `other` is a plain reference that would dangle. A null receiver is ignored.
void SendTrigger(SceneObject* o, Phase phase, Collider& other) {
    if (!o) return;
    Ref<SceneObject> keep(o);
    Ref<Collider> otherRef(&other);
    for (std::size_t i = 0; keep && otherRef && i < o->components().size(); ++i) {
        Component* comp = o->components()[i].get();
        if (comp->IsPendingDestroy()) continue;
        switch (phase) {
            case Phase::Enter: comp->OnTriggerEnter(other); break;
            case Phase::Stay: comp->OnTriggerStay(other); break;
            case Phase::Exit: comp->OnTriggerExit(other); break;
        }
    }
}

} // namespace

void PhysicsWorld::Impl::DispatchContacts() {
    std::vector<char>& consumed = consumedPairs;
    // One flag per pair of the last step; those still 0 after the first loop have ended.
    consumed.assign(previousPairs.size(), 0);
    auto sides = [&](const StepPair& p, Phase phase) {
        Collider* first = p.firstRef.get();
        Collider* second = p.secondRef.get();
        // If either collider has been destroyed, neither side hears anything, so such a pair ends
        // without an exit callback.
        if (!first || !second) return;
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? first : second;
            Collider* other = side == 0 ? second : first;
            // The first side's callbacks may have destroyed a collider, and the raw pointers above
            // are only good while both handles are alive.
            if (!p.firstRef || !p.secondRef) return;
            const Ref<Rigidbody>& selfBody = side == 0 ? p.firstBody : p.secondBody;
            const Ref<Rigidbody>& otherBody = side == 0 ? p.secondBody : p.firstBody;
            // Callbacks may destroy either object at once: hold both by weak handles.
            const Ref<SceneObject> selfObject(self->gameObject());
            Rigidbody* rb = selfBody.get();
            // Set only when the rigidbody sits on another object than the collider; otherwise the
            // same components would be called twice.
            const Ref<SceneObject> bodyObject(rb && rb->gameObject() != selfObject.get() ? rb->gameObject() : nullptr);
            if (p.trigger) {
                SendTrigger(selfObject.get(), phase, *other);
                if (bodyObject && p.firstRef && p.secondRef) SendTrigger(bodyObject.get(), phase, *other);
                continue;
            }
            // One record serves all pairs and both sides, which keeps its contact storage
            // allocated. Callbacks must copy what they want to keep, as the next report overwrites
            // it.
            Collision& c = record;
            if (side == 1) {
                // The second side's record is the first one's mirror: both colliders are still
                // alive (checked above), so their handles trade places instead of being copied.
                std::swap(c.collider, c.thisCollider);
                std::swap(c.rigidbody, c.thisRigidbody);
                c.gameObject = Ref<SceneObject>(other->gameObject());
                for (ContactPoint& cp : c.contacts) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
                if (phase != Phase::Exit) {  // an end of contact reports zeros on both sides
                    // An impulse of (0, 5, 0) on the first side reads (0, -5, 0) on the second.
                    // The scalar separation and impulse of each contact stay the same for both.
                    c.impulse = -c.impulse;
                    c.relativeVelocity = -c.relativeVelocity;
                }
                SendCollision(selfObject, phase, c);
                if (bodyObject) SendCollision(bodyObject, phase, c);
                continue;
            }
            c.collider = Ref<Collider>(other);
            c.rigidbody = otherBody;
            c.gameObject = Ref<SceneObject>(other->gameObject());
            c.thisCollider = Ref<Collider>(self);
            c.thisRigidbody = selfBody;
            c.contacts.clear();
            // An ended pair comes from the previous list, and its point range would now index this
            // step's points, so an exit carries no contacts.
            if (phase != Phase::Exit) {
                for (int k = 0; k < p.pointCount; ++k) {
                    const StepPoint& sp = points[static_cast<std::size_t>(p.pointBegin + k)];
                    ContactPoint cp;
                    cp.point = sp.point;
                    cp.normal = sp.normal;
                    cp.separation = sp.separation;
                    cp.impulse = sp.impulse;
                    cp.thisCollider = c.thisCollider;
                    cp.otherCollider = c.collider;
                    c.contacts.push_back(std::move(cp));
                }
                c.impulse = p.impulseOnFirst;
                c.relativeVelocity = p.relVelOfSecond;
            } else {
                c.impulse = Vector3::zero();
                c.relativeVelocity = Vector3::zero();
            }
            SendCollision(selfObject, phase, c);
            if (bodyObject) SendCollision(bodyObject, phase, c);
        }
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const StepPair& p = pairs[i];
        const int prev = previousIndex.Find(p.key);
        const bool stay = prev >= 0;
        // Marked even if the pair is silent: a sleeping contact gets no stay callback, but it must
        // not be taken for an ended one below.
        if (stay) consumed[static_cast<std::size_t>(prev)] = 1;
        if (!stay) sides(p, Phase::Enter);
        else if (!p.silent) sides(p, Phase::Stay);
    }
    for (std::size_t i = 0; i < previousPairs.size(); ++i)
        if (!consumed[i]) sides(previousPairs[i], Phase::Exit);
    // Lets go of the collider handles held by the last contacts while keeping the vector's
    // capacity.
    record.contacts.clear();
}

} // namespace engine

#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

// --- Conversions ---
inline btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 En(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion En(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform Pose(const Vector3& p, const Quaternion& r) { return btTransform(Bt(r), Bt(p)); }

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool Finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 AbsScale(const Vector3& s) { return Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)); }
bool Near(const btTransform& a, const btTransform& b, float eps) {
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    return std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < eps;
}

// Collision filter groups: who may pair at all (finer rules in the pair filter).
constexpr int kGroupDynamic = 1;
constexpr int kGroupKinematic = 2;
constexpr int kGroupStatic = 4;

// Collision object user index: what the object stands for.
constexpr int kKindBody = 1;
constexpr int kKindStatic = 2;

// Marks our joints among the constraints the solver sees.
constexpr int kJointConstraintType = 0x4a4f494e;

constexpr unsigned kNeverSeen = 0xffffffffu;
constexpr float kDefaultFriction = 0.6f;

// Finds the collider slot of a contact from the shape chain (compound child, mesh triangle...).
int SlotOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent) {
        const int s = w->getCollisionShape()->getUserIndex();
        if (s >= 0) return s;
    }
    return -1;
}

PhysicsWorld::Impl* g_impl = nullptr;

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                    int, int);

struct PairKey {
    std::uint64_t a = 0, b = 0;  // collider instance ids, a < b
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};
struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const noexcept {
        return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x632BE59BD9B4E019ull));
    }
};
PairKey MakeKey(std::uint64_t x, std::uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

// Pair key → index, open addressing; cleared in O(1) by a stamp so steady steps allocate nothing.
class PairTable {
public:
    void Clear() {
        if (++stamp_ == 0) {
            for (Entry& e : slots_) e.stamp = 0;
            stamp_ = 1;
        }
        size_ = 0;
    }
    // Index stored for key, or -1.
    int Find(const PairKey& k) const {
        if (slots_.empty()) return -1;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = PairKeyHash()(k) & mask;; i = (i + 1) & mask) {
            const Entry& e = slots_[i];
            if (e.stamp != stamp_) return -1;
            if (e.key == k) return e.value;
        }
    }
    // Index for key, inserting value when absent; inserted tells which.
    int Insert(const PairKey& k, int value, bool& inserted) {
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = PairKeyHash()(k) & mask;; i = (i + 1) & mask) {
            Entry& e = slots_[i];
            if (e.stamp != stamp_) {
                e = Entry{k, value, stamp_};
                ++size_;
                inserted = true;
                return value;
            }
            if (e.key == k) {
                inserted = false;
                return e.value;
            }
        }
    }

private:
    struct Entry {
        PairKey key;
        int value = 0;
        std::uint32_t stamp = 0;
    };
    void Grow() {
        std::vector<Entry> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
        const std::uint32_t was = stamp_;
        stamp_ = 1;
        size_ = 0;
        for (const Entry& e : old)
            if (e.stamp == was) {
                bool ins;
                Insert(e.key, e.value, ins);
            }
    }
    std::vector<Entry> slots_;
    std::uint32_t stamp_ = 1;
    std::size_t size_ = 0;
};

} // namespace

// --- Records ---

struct PhysicsBody {
    Rigidbody* rb = nullptr;
    std::uint64_t id = 0;
    std::uint64_t seq = 0;  // registration order, for stable ordering
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<int> colliders;  // slots, in the order they joined
    Vector3 com{};               // object space
    Vector3 inertia{1, 1, 1};
    bool shapeDirty = true;
    bool settingsDirty = true;
    bool inWorld = false;
    bool kinematic = false;
    bool hasSolid = false;
    bool childMoved = false;
    unsigned transformCount = kNeverSeen;
    int depth = 0;
    float appliedDt = -1;
    // Interpolation history (object poses of the last two steps).
    Vector3 prevPos{}, curPos{};
    Quaternion prevRot = Quaternion::identity(), curRot = Quaternion::identity();
    bool interpolatedShown = false;
    bool clean = true;
    // Kinematic target for the next step.
    bool hasTarget = false;
    Vector3 targetPos{};
    Quaternion targetRot = Quaternion::identity();
    bool outOfBounds = false;
    btTransform lastGood = btTransform::getIdentity();
    // Velocities and centre of mass at the start of the step (contact reports give the speed of impact).
    btVector3 preV{0, 0, 0}, preW{0, 0, 0}, preCom{0, 0, 0};
};

struct ColliderRec {
    Collider* collider = nullptr;  // null: free slot
    std::uint64_t id = 0;
    PhysicsBody* owner = nullptr;  // null: static
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<float> meshVerts;
    std::vector<int> meshIdx;
    std::unique_ptr<btCollisionObject> object;  // static colliders only
    btTransform local = btTransform::getIdentity();       // shape pose in the owner object's frame (or world, static)
    btTransform childInBody = btTransform::getIdentity();  // shape pose relative to the body's centre of mass
    Vector3 builtScale{1, 1, 1};
    unsigned builtMesh = 0;
    bool builtHull = false;
    unsigned transformCount = kNeverSeen;
    int layer = 0;
    bool trigger = false;
    bool shapeDirty = true;
    bool inWorld = false;
    float volume = 0;
    bool warnedConcave = false;
    bool clean = true;
    int childIndex = -1;
};

// Our joint as Bullet sees it: no rows of its own (we solve it), but it ties the two bodies into
// one island so they sleep, wake and solve together, and it can switch off their collisions.
class JointConstraint : public btTypedConstraint {
public:
    JointConstraint(btRigidBody& a, PhysicsJoint* j) : btTypedConstraint(D6_CONSTRAINT_TYPE, a), joint(j) {
        setUserConstraintType(kJointConstraintType);
    }
    JointConstraint(btRigidBody& a, btRigidBody& b, PhysicsJoint* j) : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), joint(j) {
        setUserConstraintType(kJointConstraintType);
    }
    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = 0;
        info->nub = 0;
    }
    void getInfo2(btConstraintInfo2*) override {}
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }
    PhysicsJoint* joint;
};

struct PhysicsJoint {
    ConfigurableJoint* joint = nullptr;
    std::uint64_t seq = 0;
    std::unique_ptr<JointConstraint> constraint;
    PhysicsBody* a = nullptr;
    PhysicsBody* b = nullptr;
    std::uint64_t builtConnectedId = 0;  // instance id of the connected body it was built for (0: world)
    bool builtCollision = false;
    Quaternion restRelative = Quaternion::identity();  // inv(qB) * qA at build
    Vector3 lastConnectedAnchorWorld{};
    bool warnedNoBody = false;
    bool broken = false;
    // Impulses of the last step on body A (world).
    btVector3 linearImpulse{0, 0, 0};
    btVector3 angularImpulse{0, 0, 0};
    // Each row's impulse of the last step, to start the next step's solve from.
    static constexpr int kRowSlots = 19;
    btScalar warm[kRowSlots] = {};
    // Last accepted numbers, to refuse non-finite writes.
    ConfigurableJoint* snapshotOf = nullptr;
    struct Snapshot {
        Vector3 anchor, axis, secondaryAxis, connectedAnchor, targetPosition, targetVelocity, targetAngularVelocity;
        Quaternion targetRotation;
        SoftJointLimit linearLimit, lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit;
        SoftJointLimitSpring linearLimitSpring, angularXLimitSpring, angularYZLimitSpring;
        JointDrive xDrive, yDrive, zDrive, angularXDrive, angularYZDrive, slerpDrive;
        float breakForce, breakTorque, massScale, connectedMassScale, projectionDistance, projectionAngle;
    } good{};
};

// One solver row of a joint: J·v driven toward -bias within [lo, hi] (impulses), softened by gamma.
struct JointRow {
    int bodyA = 0, bodyB = 0;  // solver body indices
    btVector3 linA, angA, linB, angB;          // Jacobian
    btVector3 dLinA, dAngA, dLinB, dAngB;      // inverse mass times Jacobian (scaled)
    btScalar bias = 0;
    btScalar invEffMass = 0;  // 1 / (J M⁻¹ Jᵀ + gamma)
    btScalar gamma = 0;
    btScalar lo = -BT_LARGE_FLOAT, hi = BT_LARGE_FLOAT;
    btScalar accum = 0;
    PhysicsJoint* joint = nullptr;
    bool angular = false;
    int slot = 0;  // which row of the joint, for warm starting
};

struct PhysicsWorld::Impl {
    PhysicsWorld* self = nullptr;

    // Bullet objects (order of destruction matters: world before its parts).
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<PhysicsBody>> bodies;  // registration order
    std::vector<PhysicsBody*> depthOrder;              // parents before children
    bool depthDirty = true;
    std::vector<ColliderRec> slots;
    std::vector<int> freeSlots;
    std::vector<std::unique_ptr<PhysicsJoint>> joints;
    std::uint64_t seq = 0;
    bool ownersDirty = true;
    int solverIterations = -1;

    std::uint32_t layerIgnore[32] = {};
    std::unordered_set<PairKey, PairKeyHash> ignoredPairs;

    // Contact bookkeeping.
    struct StepPoint {
        Vector3 point, normal;  // normal from the second collider toward the first
        float separation, impulse;
    };
    struct StepPair {
        PairKey key;
        int first = -1, second = -1;  // slots; first has the smaller instance id
        Ref<Collider> firstRef, secondRef;
        Ref<Rigidbody> firstBody, secondBody;
        bool trigger = false;
        bool silent = false;
        Vector3 impulseOnFirst{};
        Vector3 relVelOfSecond{};  // velocity of second relative to first
        int pointBegin = 0, pointCount = 0;
    };
    std::vector<StepPair> pairs, previousPairs;
    std::vector<StepPoint> points;
    PairTable pairIndex, previousIndex;
    Collision record;

    std::vector<JointRow> rows;
    std::vector<btPersistentManifold*> filteredManifolds;
    std::vector<std::unique_ptr<btPersistentManifold>> scratchManifolds;
    struct ScratchMap {
        btPersistentManifold* original;
        btPersistentManifold* scratch;
        int map[MANIFOLD_CACHE_SIZE];
        int count;
    };
    std::vector<ScratchMap> scratchUsed;

    // --- Helpers ---
    ColliderRec* Rec(int slot) {
        if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
        ColliderRec& r = slots[static_cast<std::size_t>(slot)];
        return r.collider ? &r : nullptr;
    }
    bool LayersCollide(int l1, int l2) const {
        if (l1 < 0 || l1 > 31 || l2 < 0 || l2 > 31) return true;
        return (layerIgnore[l1] >> l2 & 1u) == 0;
    }
    bool PairAllowed(const ColliderRec& x, const ColliderRec& y) const {
        if (!LayersCollide(x.layer, y.layer)) return false;
        if (!ignoredPairs.empty() && ignoredPairs.count(MakeKey(x.id, y.id))) return false;
        return true;
    }
    static bool Dynamic(const ColliderRec& c) { return c.owner && !c.owner->kinematic; }
    // Whether two colliders produce a response, a trigger event or nothing.
    enum class Interaction { None, Trigger, Contact };
    Interaction Classify(const ColliderRec& x, const ColliderRec& y) const {
        if (x.owner && x.owner == y.owner) return Interaction::None;
        if (!PairAllowed(x, y)) return Interaction::None;
        if (x.trigger || y.trigger) return (x.owner || y.owner) ? Interaction::Trigger : Interaction::None;
        return (Dynamic(x) || Dynamic(y)) ? Interaction::Contact : Interaction::None;
    }
    void SlotsOfObject(const btCollisionObject* o, const int*& begin, const int*& end, int& single) const {
        if (o->getUserIndex() == kKindBody) {
            const auto* b = static_cast<const PhysicsBody*>(o->getUserPointer());
            begin = b->colliders.data();
            end = begin + b->colliders.size();
        } else {
            single = o->getUserIndex2();
            begin = &single;
            end = begin + 1;
        }
    }
    bool ObjectsMayInteract(const btCollisionObject* o0, const btCollisionObject* o1) {
        const int *b0, *e0, *b1, *e1;
        int s0 = -1, s1 = -1;
        SlotsOfObject(o0, b0, e0, s0);
        SlotsOfObject(o1, b1, e1, s1);
        for (const int* i = b0; i != e0; ++i) {
            const ColliderRec* x = Rec(*i);
            if (!x || !x->shape) continue;
            for (const int* j = b1; j != e1; ++j) {
                const ColliderRec* y = Rec(*j);
                if (y && y->shape && Classify(*x, *y) != Interaction::None) return true;
            }
        }
        return false;
    }
    bool PointResponds(const btManifoldPoint& pt) const {
        const ColliderRec* x = const_cast<Impl*>(this)->Rec(pt.m_partId0);
        const ColliderRec* y = const_cast<Impl*>(this)->Rec(pt.m_partId1);
        if (!x || !y) return true;
        return Classify(*x, *y) == Interaction::Contact;
    }

    void Combine(btManifoldPoint& cp) {
        const ColliderRec* x = Rec(cp.m_partId0);
        const ColliderRec* y = Rec(cp.m_partId1);
        if (!x || !y) return;
        const PhysicMaterial* mx = x->collider->sharedMaterial().get();
        const PhysicMaterial* my = y->collider->sharedMaterial().get();
        if (!mx && !my) {
            cp.m_combinedFriction = kDefaultFriction;
            cp.m_combinedRestitution = 0;
            return;
        }
        const PhysicMaterial def;
        const PhysicMaterial& a = mx ? *mx : def;
        const PhysicMaterial& b = my ? *my : def;
        cp.m_combinedFriction = PhysicMaterial::Combine(std::max(a.dynamicFriction, a.staticFriction), a.frictionCombine,
                                                        std::max(b.dynamicFriction, b.staticFriction), b.frictionCombine);
        cp.m_combinedRestitution = PhysicMaterial::Combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
    }

    // --- Shapes ---
    void BuildShape(ColliderRec& c);
    void PlaceStatic(ColliderRec& c);
    // Bodies resting on something that goes away must not stay asleep in the air.
    void WakeTouching(const btCollisionObject* o);
    void RemoveStaticObject(ColliderRec& c);
    btTransform ObjectPose(const Transform& t) const { return Pose(t.position(), t.rotation()); }
    btTransform ShapeOffset(const ColliderRec& c) const;
    PhysicsBody* FindOwner(const ColliderRec& c) const;
    void SetOwner(int slot, PhysicsBody* owner);

    // --- Bodies ---
    void CreateBody(PhysicsBody& b);
    void RebuildBody(PhysicsBody& b);
    void ApplySettings(PhysicsBody& b, float dt);
    void AddToWorld(PhysicsBody& b);
    void RemoveFromWorld(PhysicsBody& b);
    void Refilter(ColliderRec& c);
    btTransform BodyObjectPose(const PhysicsBody& b) const {
        const btTransform& t = b.body->getWorldTransform();
        return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * Bt(b.com));
    }
    btTransform ComPose(const PhysicsBody& b, const btTransform& objectPose) const {
        return btTransform(objectPose.getBasis(), objectPose.getOrigin() + objectPose.getBasis() * Bt(b.com));
    }
    void WritePose(PhysicsBody& b, const Vector3& p, const Quaternion& r);
    void SortDepth();
    void RecordCounts();
    // Around our own transform writes between steps: what game code had not moved stays in step.
    void MarkClean();
    void RecordClean();
    void UpdateSolverIterations();

    // --- Joints ---
    void SyncJoint(PhysicsJoint& j);
    void BuildJoint(PhysicsJoint& j);
    void DropConstraint(PhysicsJoint& j);
    void SanitizeJoint(PhysicsJoint& j);
    void AddJointRows(PhysicsJoint& j, int solverA, int solverB, btSolverBody* pool, btScalar h);
    void AfterStepJoints(float dt);
    void Project(PhysicsJoint& j);

    // --- Step ---
    void GatherContacts();
    void DispatchContacts();
    void CheckBounds();
    void WriteBack();
    void ClampVelocity(PhysicsBody& b);

    // Solver hooks.
    void FilterManifolds(btPersistentManifold** manifolds, int n);
    void RestoreScratch();
};

namespace {

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                    int, int) {
    cp.m_partId0 = SlotOf(w0);
    cp.m_partId1 = SlotOf(w1);
    if (g_impl) g_impl->Combine(cp);
    return false;
}

class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(PhysicsWorld::Impl* m) : m_(m) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        return m_->ObjectsMayInteract(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                      static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

private:
    PhysicsWorld::Impl* m_;
};

// Bullet's sequential impulse solver plus our joints, solved in the same passes as the contacts,
// with per-joint mass scales; and the per-point contact filter (layers, ignored pairs, triggers
// inside compound bodies).
class Solver : public btSequentialImpulseConstraintSolver {
public:
    explicit Solver(PhysicsWorld::Impl* m) : m_(m) {}

    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debug, btDispatcher* dispatcher) override {
        m_->FilterManifolds(manifolds, numManifolds);
        btPersistentManifold** list = m_->filteredManifolds.empty() ? nullptr : m_->filteredManifolds.data();
        const btScalar r = btSequentialImpulseConstraintSolver::solveGroup(
            bodies, numBodies, list, static_cast<int>(m_->filteredManifolds.size()), constraints, numConstraints, info, debug,
            dispatcher);
        m_->RestoreScratch();
        return r;
    }

protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debug) override {
        const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug);
        m_->rows.clear();
        for (int i = 0; i < numConstraints; ++i) {
            btTypedConstraint* c = constraints[i];
            if (c->getUserConstraintType() != kJointConstraintType || !c->isEnabled()) continue;
            auto* jc = static_cast<JointConstraint*>(c);
            const int a = getOrInitSolverBody(c->getRigidBodyA(), info.m_timeStep);
            const int b = getOrInitSolverBody(c->getRigidBodyB(), info.m_timeStep);
            m_->AddJointRows(*jc->joint, a, b, &m_tmpSolverBodyPool[0], info.m_timeStep);
        }
        return r;
    }

    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debug) override {
        // Our joints first, like Bullet's own joints: the contacts that follow have the last word,
        // so a light body held by a joint against a wall does not sink into it.
        btScalar residual = 0;
        btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
        for (JointRow& row : m_->rows) {
            btSolverBody& A = pool[row.bodyA];
            btSolverBody& B = pool[row.bodyB];
            const btVector3 vA = A.m_linearVelocity + A.m_externalForceImpulse + A.internalGetDeltaLinearVelocity();
            const btVector3 wA = A.m_angularVelocity + A.m_externalTorqueImpulse + A.internalGetDeltaAngularVelocity();
            const btVector3 vB = B.m_linearVelocity + B.m_externalForceImpulse + B.internalGetDeltaLinearVelocity();
            const btVector3 wB = B.m_angularVelocity + B.m_externalTorqueImpulse + B.internalGetDeltaAngularVelocity();
            const btScalar jv = row.linA.dot(vA) + row.angA.dot(wA) + row.linB.dot(vB) + row.angB.dot(wB);
            btScalar delta = -(jv + row.bias + row.gamma * row.accum) * row.invEffMass;
            const btScalar next = btClamped(row.accum + delta, row.lo, row.hi);
            delta = next - row.accum;
            row.accum = next;
            A.internalApplyImpulse(row.dLinA, row.dAngA, delta);
            B.internalApplyImpulse(row.dLinB, row.dAngB, delta);
            residual += delta * delta / (row.invEffMass > 0 ? row.invEffMass : 1);
        }
        residual += btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug);
        m_leastSquaresResidual = residual;
        return residual;
    }

    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) override {
        for (JointRow& row : m_->rows) std::fill(std::begin(row.joint->warm), std::end(row.joint->warm), btScalar(0));
        for (JointRow& row : m_->rows) {
            PhysicsJoint& j = *row.joint;
            if (row.angular) j.angularImpulse += row.angA * row.accum;
            else j.linearImpulse += row.linA * row.accum;
            j.warm[row.slot] = row.accum;
        }
        m_->rows.clear();
        const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
        // Speed caps: absurd impulses cannot carry a body out of the world in one step.
        for (int i = 0; i < numBodies; ++i) {
            btRigidBody* body = btRigidBody::upcast(bodies[i]);
            if (!body || body->getInvMass() == 0 || body->getUserIndex() != kKindBody) continue;
            m_->ClampVelocity(*static_cast<PhysicsBody*>(body->getUserPointer()));
        }
        return r;
    }

private:
    PhysicsWorld::Impl* m_;
};

} // namespace

// ======================= Shapes =======================

btTransform PhysicsWorld::Impl::ShapeOffset(const ColliderRec& c) const {
    const Vector3 s = c.collider->transform()->lossyScale();
    Vector3 center{};
    if (auto* sc = dynamic_cast<const SphereCollider*>(c.collider)) center = sc->center();
    else if (auto* bc = dynamic_cast<const BoxCollider*>(c.collider)) center = bc->center();
    else if (auto* cc = dynamic_cast<const CapsuleCollider*>(c.collider)) center = cc->center();
    return btTransform(btQuaternion::getIdentity(), Bt(Vector3::Scale(center, s)));
}

void PhysicsWorld::Impl::BuildShape(ColliderRec& c) {
    c.shapeDirty = false;
    c.shape.reset();
    c.meshArray.reset();
    c.volume = 0;
    const Vector3 s = AbsScale(c.collider->transform()->lossyScale());
    c.builtScale = c.collider->transform()->lossyScale();
    const float maxS = std::max(s.x, std::max(s.y, s.z));
    if (auto* sc = dynamic_cast<SphereCollider*>(c.collider)) {
        const float r = std::max(sc->radius() * maxS, 1e-4f);
        c.shape = std::make_unique<btSphereShape>(r);
        c.volume = 4.18879f * r * r * r;
    } else if (auto* bc = dynamic_cast<BoxCollider*>(c.collider)) {
        Vector3 h = Vector3::Scale(bc->size(), s) * 0.5f;
        h = Vector3::Max(h, Vector3(1e-4f, 1e-4f, 1e-4f));
        auto box = std::make_unique<btBoxShape>(Bt(h));
        box->setMargin(std::min(0.04f, 0.25f * std::min(h.x, std::min(h.y, h.z))));
        c.shape = std::move(box);
        c.volume = 8 * h.x * h.y * h.z;
    } else if (auto* cc = dynamic_cast<CapsuleCollider*>(c.collider)) {
        const int d = std::clamp(cc->direction(), 0, 2);
        const float along = d == 0 ? s.x : (d == 1 ? s.y : s.z);
        const float across = d == 0 ? std::max(s.y, s.z) : (d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
        const float r = std::max(cc->radius() * across, 1e-4f);
        const float cyl = std::max(0.f, cc->height() * along - 2 * r);
        if (d == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (d == 1) c.shape = std::make_unique<btCapsuleShape>(r, cyl);
        else c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        c.volume = 3.14159265f * r * r * cyl + 4.18879f * r * r * r;
    } else if (auto* mc = dynamic_cast<MeshCollider*>(c.collider)) {
        c.builtMesh = mc->meshVersion();
        const auto& mesh = mc->sharedMesh();
        if (!mesh || mesh->vertices.empty()) return;
        const bool movingBody = c.owner && !c.owner->kinematic;
        bool hull = mc->convex();
        if (!hull && movingBody) {
            if (!c.warnedConcave) {
                Log::Warning("MeshCollider on \"", c.collider->gameObject()->name,
                             "\": a non-convex mesh on a moving body collides as its convex hull");
                c.warnedConcave = true;
            }
            hull = true;
        }
        c.builtHull = hull;
        Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        const Vector3 meshScale = c.collider->transform()->lossyScale();
        if (hull) {
            auto shape = std::make_unique<btConvexHullShape>();
            for (const Vector3& v : mesh->vertices) {
                const Vector3 p = Vector3::Scale(v, meshScale);
                shape->addPoint(Bt(p), false);
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            shape->recalcLocalAabb();
            shape->setMargin(0.01f);
            c.shape = std::move(shape);
        } else {
            if (mesh->triangles.size() < 3) return;
            c.meshVerts.resize(mesh->vertices.size() * 3);
            for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
                const Vector3 p = Vector3::Scale(mesh->vertices[i], meshScale);
                c.meshVerts[i * 3] = p.x;
                c.meshVerts[i * 3 + 1] = p.y;
                c.meshVerts[i * 3 + 2] = p.z;
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            c.meshIdx = mesh->triangles;
            c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(c.meshIdx.size() / 3), c.meshIdx.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(mesh->vertices.size()), c.meshVerts.data(), static_cast<int>(3 * sizeof(float)));
            c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true, true);
        }
        const Vector3 e = Vector3::Max(hi - lo, Vector3(1e-3f, 1e-3f, 1e-3f));
        c.volume = e.x * e.y * e.z;
    }
    if (c.shape) c.shape->setUserIndex(static_cast<int>(&c - slots.data()));
}

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject* o) {
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == o ? m->getBody1() : (m->getBody1() == o ? m->getBody0() : nullptr);
        if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PhysicsWorld::Impl::RemoveStaticObject(ColliderRec& c) {
    if (c.object) {
        if (c.inWorld) WakeTouching(c.object.get());
        if (c.inWorld) world->removeCollisionObject(c.object.get());
        c.object.reset();
    }
    c.inWorld = false;
}

void PhysicsWorld::Impl::PlaceStatic(ColliderRec& c) {
    const int slot = static_cast<int>(&c - slots.data());
    if (!c.shape) {
        RemoveStaticObject(c);
        return;
    }
    const btTransform pose = ObjectPose(*c.collider->transform()) * ShapeOffset(c);
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kKindStatic);
        c.object->setUserIndex2(slot);
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                    (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        c.object->setFriction(kDefaultFriction);
    }
    if (c.object->getCollisionShape() != c.shape.get()) {
        if (c.inWorld) {
            world->removeCollisionObject(c.object.get());
            c.inWorld = false;
        }
        c.object->setCollisionShape(c.shape.get());
    }
    c.object->setWorldTransform(pose);
    c.object->setInterpolationWorldTransform(pose);
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    if (!c.inWorld) {
        world->addCollisionObject(c.object.get(), kGroupStatic, kGroupDynamic | kGroupKinematic);
        c.object->forceActivationState(ISLAND_SLEEPING);
        c.inWorld = true;
    } else {
        world->updateSingleAabb(c.object.get());
    }
}

PhysicsBody* PhysicsWorld::Impl::FindOwner(const ColliderRec& c) const {
    Rigidbody* rb = c.collider->gameObject()->GetComponentInParent<Rigidbody>();
    return rb ? rb->physicsBody() : nullptr;
}

void PhysicsWorld::Impl::SetOwner(int slot, PhysicsBody* owner) {
    ColliderRec& c = slots[static_cast<std::size_t>(slot)];
    if (c.owner == owner) return;
    if (c.owner) {
        auto& list = c.owner->colliders;
        list.erase(std::remove(list.begin(), list.end(), slot), list.end());
        c.owner->shapeDirty = true;
    } else {
        RemoveStaticObject(c);
    }
    c.owner = owner;
    c.shapeDirty = true;  // hull choice and offsets depend on the owner
    if (owner) {
        owner->colliders.push_back(slot);
        owner->shapeDirty = true;
    }
}

// ======================= Bodies =======================

void PhysicsWorld::Impl::CreateBody(PhysicsBody& b) {
    btRigidBody::btRigidBodyConstructionInfo info(b.rb->mass(), nullptr, &emptyShape, btVector3(1, 1, 1));
    info.m_friction = kDefaultFriction;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kKindBody);
    b.body->setUserPointer(&b);
    const Transform& t = *b.rb->transform();
    b.body->setCenterOfMassTransform(ObjectPose(t));
    b.curPos = b.prevPos = t.position();
    b.curRot = b.prevRot = t.rotation();
    b.lastGood = b.body->getWorldTransform();
}

void PhysicsWorld::Impl::AddToWorld(PhysicsBody& b) {
    if (b.inWorld) return;
    int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    int mask = kGroupDynamic | kGroupKinematic | kGroupStatic;
    if (!b.rb->detectCollisions() || b.colliders.empty()) group = mask = 0;
    world->addRigidBody(b.body.get(), group, mask);
    if (!b.rb->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(PhysicsBody& b) {
    if (!b.inWorld) return;
    world->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::Refilter(ColliderRec& c) {
    if (c.owner) {
        if (c.owner->inWorld) {
            RemoveFromWorld(*c.owner);
            AddToWorld(*c.owner);
        }
    } else if (c.object && c.inWorld) {
        world->removeCollisionObject(c.object.get());
        world->addCollisionObject(c.object.get(), kGroupStatic, kGroupDynamic | kGroupKinematic);
        c.object->forceActivationState(ISLAND_SLEEPING);
    }
}

void PhysicsWorld::Impl::RebuildBody(PhysicsBody& b) {
    b.shapeDirty = false;
    const Transform& t = *b.rb->transform();
    const btTransform objectPose = ObjectPose(t);
    const btTransform inverse = objectPose.inverse();
    // Shapes and their poses in the body's object frame.
    float solidVolume = 0;
    btVector3 centroid(0, 0, 0);
    int shapes = 0;
    for (int slot : b.colliders) {
        ColliderRec& c = slots[static_cast<std::size_t>(slot)];
        if (c.shapeDirty || !c.shape) BuildShape(c);
        if (!c.shape) continue;
        c.local = inverse * ObjectPose(*c.collider->transform()) * ShapeOffset(c);
        ++shapes;
        if (!c.trigger) {
            solidVolume += c.volume;
            centroid += c.local.getOrigin() * c.volume;
        }
    }
    b.hasSolid = solidVolume > 0;
    if (b.rb->automaticCenterOfMass()) b.com = b.hasSolid ? En(centroid / solidVolume) : Vector3::zero();
    else b.com = b.rb->centerOfMass();

    const bool wasIn = b.inWorld;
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
            const float m = mass * c.volume / solidVolume;
            btVector3 local(0, 0, 0);
            if (c.shape->isConvex()) {
                c.shape->calculateLocalInertia(m, local);
            } else {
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
                for (int k = 0; k < 3; ++k) v += R[i][k] * R[i][k] * local[k];
                v += m * (d.length2() - d[i] * d[i]);
                inertia[i] += v;
            }
        }
    } else {
        inertia = btVector3(1, 1, 1) * (0.1f * mass);
    }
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

void PhysicsWorld::Impl::ApplySettings(PhysicsBody& b, float dt) {
    b.settingsDirty = false;
    const Rigidbody& rb = *b.rb;
    RemoveFromWorld(b);
    const bool kinematicChanged = b.kinematic != rb.isKinematic();
    b.kinematic = rb.isKinematic();
    if (kinematicChanged) {
        for (int slot : b.colliders) slots[static_cast<std::size_t>(slot)].shapeDirty = true;  // hull choice
        if (!b.kinematic) b.body->setCenterOfMassTransform(b.body->getWorldTransform());
    }
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!b.hasSolid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(flags);
    if (b.kinematic) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
        b.body->setActivationState(DISABLE_DEACTIVATION);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b.body->setMassProps(rb.mass(), Bt(b.inertia));
        if (kinematicChanged) {
            b.body->forceActivationState(ACTIVE_TAG);
            b.body->activate(true);
        }
    }
    b.body->updateInertiaTensor();
    // Damping as v ← v / (1 + dt·drag) per step, in Bullet's per-second form.
    auto damping = [dt](float drag) {
        if (drag <= 0 || dt <= 0) return 0.f;
        return std::clamp(1.f - std::pow(1.f + dt * drag, -1.f / dt), 0.f, 1.f);
    };
    b.body->setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    b.appliedDt = dt;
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
        const float smallest = std::max(1e-3f, std::min(e.x(), std::min(e.y(), e.z())));
        b.body->setCcdMotionThreshold(0.5f * smallest);
        b.body->setCcdSweptSphereRadius(0.4f * smallest);
    } else {
        b.body->setCcdMotionThreshold(0);
        b.body->setCcdSweptSphereRadius(0);
    }
    if (rb.useGravity()) b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    AddToWorld(b);
    if (rb.useGravity() && !b.kinematic) b.body->setGravity(Bt(self->gravity()));
    else b.body->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::SortDepth() {
    depthDirty = false;
    depthOrder.clear();
    for (auto& b : bodies) {
        int d = 0;
        for (Transform* p = b->rb->transform()->parent(); p; p = p->parent()) ++d;
        b->depth = d;
        depthOrder.push_back(b.get());
    }
    std::stable_sort(depthOrder.begin(), depthOrder.end(), [](const PhysicsBody* x, const PhysicsBody* y) { return x->depth < y->depth; });
}

void PhysicsWorld::Impl::WritePose(PhysicsBody& b, const Vector3& p, const Quaternion& r) {
    b.rb->transform()->SetPositionAndRotation(p, r);
}

void PhysicsWorld::Impl::RecordCounts() {
    for (auto& b : bodies) b->transformCount = b->rb->transform()->changeCount();
    for (ColliderRec& c : slots)
        if (c.collider) c.transformCount = c.collider->transform()->changeCount();
}

void PhysicsWorld::Impl::MarkClean() {
    for (auto& b : bodies) b->clean = b->rb->transform()->changeCount() == b->transformCount;
    for (ColliderRec& c : slots)
        if (c.collider) c.clean = c.collider->transform()->changeCount() == c.transformCount;
}

void PhysicsWorld::Impl::RecordClean() {
    for (auto& b : bodies)
        if (b->clean) b->transformCount = b->rb->transform()->changeCount();
    for (ColliderRec& c : slots)
        if (c.collider && c.clean) c.transformCount = c.collider->transform()->changeCount();
}

void PhysicsWorld::Impl::UpdateSolverIterations() {
    int n = std::clamp(self->defaultSolverIterations, 1, 255);
    for (auto& b : bodies) n = std::max(n, b->rb->solverIterations());
    if (n != solverIterations) {
        solverIterations = n;
        world->getSolverInfo().m_numIterations = n;
    }
}

// ======================= Joints =======================

namespace {

// Rotation q split into a twist about x and a swing about y and z (radians), q taken with w >= 0.
void TwistSwing(btQuaternion q, btScalar& twist, btScalar& swingY, btScalar& swingZ) {
    if (q.w() < 0) q = -q;
    const btScalar tl = std::sqrt(q.x() * q.x() + q.w() * q.w());
    btQuaternion t = tl > 1e-9f ? btQuaternion(q.x() / tl, 0, 0, q.w() / tl) : btQuaternion::getIdentity();
    twist = 2 * std::atan2(t.x(), t.w());
    btQuaternion s = q * t.inverse();
    if (s.w() < 0) s = -s;
    const btScalar n = std::sqrt(s.y() * s.y() + s.z() * s.z());
    const btScalar angle = 2 * std::atan2(n, s.w());
    if (n > 1e-9f) {
        swingY = angle * s.y() / n;
        swingZ = angle * s.z() / n;
    } else {
        swingY = 2 * s.y();
        swingZ = 2 * s.z();
    }
}

constexpr btScalar kJointErp = 0.2f;
constexpr btScalar kJointWarmStart = 0.85f;
constexpr btScalar kLimitSlop = 0.02f;
constexpr btScalar kDegToRad = 0.017453292519943295f;

} // namespace

void PhysicsWorld::Impl::DropConstraint(PhysicsJoint& j) {
    if (j.constraint) {
        world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.a = j.b = nullptr;
}

void PhysicsWorld::Impl::BuildJoint(PhysicsJoint& j) {
    DropConstraint(j);
    ConfigurableJoint& cj = *j.joint;
    Rigidbody* own = cj.GetComponent<Rigidbody>();
    if (!own || !own->physicsBody()) {
        if (!j.warnedNoBody) {
            Log::Warning("ConfigurableJoint on \"", cj.gameObject()->name, "\" needs a Rigidbody on its object; the joint does nothing");
            j.warnedNoBody = true;
        }
        return;
    }
    j.warnedNoBody = false;
    Rigidbody* other = cj.connectedBody.get();
    if (other == own) {
        Log::Warning("ConfigurableJoint on \"", cj.gameObject()->name, "\" is connected to its own body; it connects to the world instead");
        cj.connectedBody.Reset();
        other = nullptr;
    }
    if (other && !other->physicsBody()) return;  // waits until the connected body takes part
    j.a = own->physicsBody();
    j.b = other ? other->physicsBody() : nullptr;
    const btTransform pa = BodyObjectPose(*j.a);
    const btTransform pb = j.b ? BodyObjectPose(*j.b) : btTransform::getIdentity();
    j.restRelative = En(pb.getRotation().inverse() * pa.getRotation());
    if (cj.autoConfigureConnectedAnchor) {
        const btVector3 world = pa * Bt(Vector3::Scale(cj.anchor, own->transform()->lossyScale()));
        if (j.b) {
            const Vector3 s = other->transform()->lossyScale();
            const btVector3 local = pb.inverse() * world;
            cj.connectedAnchor = Vector3(s.x != 0 ? local.x() / s.x : 0, s.y != 0 ? local.y() / s.y : 0, s.z != 0 ? local.z() / s.z : 0);
        } else {
            cj.connectedAnchor = En(world);
        }
    }
    j.constraint = j.b ? std::make_unique<JointConstraint>(*j.a->body, *j.b->body, &j) : std::make_unique<JointConstraint>(*j.a->body, &j);
    world->addConstraint(j.constraint.get(), !cj.enableCollision);
    j.builtConnectedId = other ? other->instanceId() : 0;
    j.builtCollision = cj.enableCollision;
    j.a->body->activate(true);
    if (j.b) j.b->body->activate(true);
}

void PhysicsWorld::Impl::SanitizeJoint(PhysicsJoint& j) {
    ConfigurableJoint& cj = *j.joint;
    auto& g = j.good;
    if (j.snapshotOf != &cj) {
        j.snapshotOf = &cj;
        g = PhysicsJoint::Snapshot{cj.anchor, cj.axis, cj.secondaryAxis, cj.connectedAnchor, cj.targetPosition, cj.targetVelocity,
                                   cj.targetAngularVelocity, cj.targetRotation, cj.linearLimit, cj.lowAngularXLimit,
                                   cj.highAngularXLimit, cj.angularYLimit, cj.angularZLimit, cj.linearLimitSpring,
                                   cj.angularXLimitSpring, cj.angularYZLimitSpring, cj.xDrive, cj.yDrive, cj.zDrive,
                                   cj.angularXDrive, cj.angularYZDrive, cj.slerpDrive, 1e30f, 1e30f, 1, 1, 0.1f, 180};
    }
    auto refuse = [&](const char* field) {
        Log::Error("ConfigurableJoint on \"", cj.gameObject()->name, "\": refused a non-finite ", field, "; kept the previous value");
    };
    auto vec = [&](Vector3& v, Vector3& keep, const char* f) {
        if (Finite(v)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    auto num = [&](float& v, float& keep, const char* f, bool allowInf = false) {
        if (std::isfinite(v) || (allowInf && std::isinf(v) && v > 0)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    auto limit = [&](SoftJointLimit& v, SoftJointLimit& keep, const char* f) {
        if (std::isfinite(v.limit) && std::isfinite(v.bounciness) && std::isfinite(v.contactDistance)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    auto spring = [&](SoftJointLimitSpring& v, SoftJointLimitSpring& keep, const char* f) {
        if (std::isfinite(v.spring) && std::isfinite(v.damper)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    auto drive = [&](JointDrive& v, JointDrive& keep, const char* f) {
        if (std::isfinite(v.positionSpring) && std::isfinite(v.positionDamper) && !std::isnan(v.maximumForce)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    vec(cj.anchor, g.anchor, "anchor");
    vec(cj.axis, g.axis, "axis");
    vec(cj.secondaryAxis, g.secondaryAxis, "secondaryAxis");
    vec(cj.connectedAnchor, g.connectedAnchor, "connectedAnchor");
    vec(cj.targetPosition, g.targetPosition, "targetPosition");
    vec(cj.targetVelocity, g.targetVelocity, "targetVelocity");
    vec(cj.targetAngularVelocity, g.targetAngularVelocity, "targetAngularVelocity");
    {
        const Quaternion& q = cj.targetRotation;
        if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) g.targetRotation = q;
        else {
            refuse("targetRotation");
            cj.targetRotation = g.targetRotation;
        }
    }
    limit(cj.linearLimit, g.linearLimit, "linearLimit");
    limit(cj.lowAngularXLimit, g.lowAngularXLimit, "lowAngularXLimit");
    limit(cj.highAngularXLimit, g.highAngularXLimit, "highAngularXLimit");
    limit(cj.angularYLimit, g.angularYLimit, "angularYLimit");
    limit(cj.angularZLimit, g.angularZLimit, "angularZLimit");
    spring(cj.linearLimitSpring, g.linearLimitSpring, "linearLimitSpring");
    spring(cj.angularXLimitSpring, g.angularXLimitSpring, "angularXLimitSpring");
    spring(cj.angularYZLimitSpring, g.angularYZLimitSpring, "angularYZLimitSpring");
    drive(cj.xDrive, g.xDrive, "xDrive");
    drive(cj.yDrive, g.yDrive, "yDrive");
    drive(cj.zDrive, g.zDrive, "zDrive");
    drive(cj.angularXDrive, g.angularXDrive, "angularXDrive");
    drive(cj.angularYZDrive, g.angularYZDrive, "angularYZDrive");
    drive(cj.slerpDrive, g.slerpDrive, "slerpDrive");
    num(cj.breakForce, g.breakForce, "breakForce", true);
    num(cj.breakTorque, g.breakTorque, "breakTorque", true);
    num(cj.projectionDistance, g.projectionDistance, "projectionDistance");
    num(cj.projectionAngle, g.projectionAngle, "projectionAngle");
    if (!std::isfinite(cj.massScale) || cj.massScale < 0) {
        Log::Error("ConfigurableJoint on \"", cj.gameObject()->name, "\": refused massScale ", cj.massScale, " (must be >= 0)");
        cj.massScale = g.massScale;
    } else g.massScale = cj.massScale;
    if (!std::isfinite(cj.connectedMassScale) || cj.connectedMassScale < 0) {
        Log::Error("ConfigurableJoint on \"", cj.gameObject()->name, "\": refused connectedMassScale ", cj.connectedMassScale,
                   " (must be >= 0)");
        cj.connectedMassScale = g.connectedMassScale;
    } else g.connectedMassScale = cj.connectedMassScale;
}

void PhysicsWorld::Impl::SyncJoint(PhysicsJoint& j) {
    if (j.broken) return;
    SanitizeJoint(j);
    ConfigurableJoint& cj = *j.joint;
    Rigidbody* own = cj.GetComponent<Rigidbody>();
    Rigidbody* other = cj.connectedBody.get();
    const std::uint64_t otherId = other ? other->instanceId() : 0;
    bool rebuild = !j.constraint;
    if (j.constraint) {
        if (!own || own->physicsBody() != j.a) rebuild = true;
        if (otherId != j.builtConnectedId) {
            if (!other && j.builtConnectedId != 0) {
                // The connected body went away: hold the node where its anchor last was.
                cj.connectedAnchor = j.lastConnectedAnchorWorld;
                j.good.connectedAnchor = cj.connectedAnchor;
                const bool autoAnchor = cj.autoConfigureConnectedAnchor;
                cj.autoConfigureConnectedAnchor = false;
                BuildJoint(j);
                cj.autoConfigureConnectedAnchor = autoAnchor;
                return;
            }
            rebuild = true;
        } else if (other && other->physicsBody() != j.b) rebuild = true;
        if (cj.enableCollision != j.builtCollision) rebuild = true;
    }
    if (rebuild) BuildJoint(j);
}

namespace {
// The joint's primary axis and its secondary axis made orthogonal to it, both unit length, in
// the frame of the joint's own body (falls back to x, and to any perpendicular, when degenerate).
void JointAxes(const ConfigurableJoint& cj, btVector3& X, btVector3& Y) {
    X = Bt(cj.axis);
    Y = Bt(cj.secondaryAxis);
    if (X.length2() < 1e-12f) X = btVector3(1, 0, 0);
    X.normalize();
    Y -= X * X.dot(Y);
    if (Y.length2() < 1e-12f) {
        btVector3 q;
        btPlaneSpace1(X, Y, q);
    }
    Y.normalize();
}
} // namespace

void PhysicsWorld::Impl::AddJointRows(PhysicsJoint& j, int sa, int sb, btSolverBody* pool, btScalar h) {
    if (!j.a || h <= 0) return;
    ConfigurableJoint& cj = *j.joint;
    btSolverBody& SA = pool[sa];
    btSolverBody& SB = pool[sb];
    const btRigidBody& A = *j.a->body;
    const btTransform objA = BodyObjectPose(*j.a);
    const btTransform objB = j.b ? BodyObjectPose(*j.b) : btTransform::getIdentity();
    const btVector3 comA = A.getWorldTransform().getOrigin();
    const btVector3 comB = j.b ? j.b->body->getWorldTransform().getOrigin() : btVector3(0, 0, 0);
    const btVector3 pA = objA * Bt(Vector3::Scale(cj.anchor, j.a->rb->transform()->lossyScale()));
    const btVector3 pB = j.b ? objB * Bt(Vector3::Scale(cj.connectedAnchor, j.b->rb->transform()->lossyScale())) : Bt(cj.connectedAnchor);
    j.lastConnectedAnchorWorld = En(pB);
    const btVector3 rA = pA - comA;
    const btVector3 rB = pB - comB;

    // Inverse masses as this joint sees them.
    auto scaled = [](const btSolverBody& s, const btRigidBody* body, float scale, btScalar& invMass, btMatrix3x3& invI) {
        invMass = 0;
        invI.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
        if (!s.m_originalBody || !body || body->getInvMass() == 0 || scale <= 0) return;
        invMass = body->getInvMass() / scale;
        invI = body->getInvInertiaTensorWorld() * (1 / scale);
    };
    btScalar invMA, invMB;
    btMatrix3x3 invIA, invIB;
    scaled(SA, &A, cj.massScale, invMA, invIA);
    scaled(SB, j.b ? j.b->body.get() : nullptr, cj.connectedMassScale, invMB, invIB);
    if (invMA == 0 && invMB == 0) return;

    // Joint axes in the world, from A's frame.
    btVector3 X, Y;
    JointAxes(cj, X, Y);
    const btVector3 Z = X.cross(Y);
    const btMatrix3x3 basisLocal(X.x(), Y.x(), Z.x(), X.y(), Y.y(), Z.y(), X.z(), Y.z(), Z.z());
    const btMatrix3x3 basisWorld = objA.getBasis() * basisLocal;
    const btVector3 ax[3] = {basisWorld.getColumn(0), basisWorld.getColumn(1), basisWorld.getColumn(2)};

    int slot = 0;
    auto push = [&](const btVector3& linA, const btVector3& angA, const btVector3& linB, const btVector3& angB, btScalar C,
                    btScalar vTarget, btScalar lo, btScalar hi, btScalar spring, btScalar damper, bool soft, bool angular) {
        JointRow r;
        r.slot = slot;
        r.bodyA = sa;
        r.bodyB = sb;
        r.linA = linA;
        r.angA = angA;
        r.linB = linB;
        r.angB = angB;
        r.dLinA = linA * invMA;
        r.dAngA = invIA * angA;
        r.dLinB = linB * invMB;
        r.dAngB = invIB * angB;
        const btScalar K = linA.dot(r.dLinA) + angA.dot(r.dAngA) + linB.dot(r.dLinB) + angB.dot(r.dAngB);
        if (K < 1e-12f) return;
        if (soft) {
            const btScalar denom = damper + h * spring;
            if (denom <= 0) return;
            r.gamma = 1 / (h * denom);
            r.bias = spring / denom * C - vTarget;
        } else {
            r.gamma = 0;
            const bool oneSided = lo >= 0 || hi <= 0;
            // One-sided rows keep C <= 0 and may close a remaining gap within the step.
            r.bias = (oneSided && C < 0 ? C : kJointErp * C) / h - vTarget;
        }
        r.invEffMass = 1 / (K + r.gamma);
        r.lo = lo;
        r.hi = hi;
        r.joint = &j;
        r.angular = angular;
        // Warm start from the last step's impulse of the same row.
        r.accum = btClamped(j.warm[r.slot] * kJointWarmStart, lo, hi);
        if (r.accum != 0) {
            SA.internalApplyImpulse(r.dLinA, r.dAngA, r.accum);
            SB.internalApplyImpulse(r.dLinB, r.dAngB, r.accum);
        }
        rows.push_back(r);
    };
    auto linear = [&](const btVector3& a, btScalar C, btScalar vTarget, btScalar lo, btScalar hi, btScalar spring, btScalar damper,
                      bool soft) {
        push(a, rA.cross(a), -a, -rB.cross(a), C, vTarget, lo, hi, spring, damper, soft, false);
    };
    auto angularRow = [&](const btVector3& a, btScalar C, btScalar vTarget, btScalar lo, btScalar hi, btScalar spring,
                          btScalar damper, bool soft) {
        const btVector3 zero(0, 0, 0);
        push(zero, a, zero, -a, C, vTarget, lo, hi, spring, damper, soft, true);
    };
    const btScalar inf = BT_LARGE_FLOAT;

    // --- Linear axes ---
    const btVector3 d = pA - pB;
    const btScalar dj[3] = {d.dot(ax[0]), d.dot(ax[1]), d.dot(ax[2])};
    const ConfigurableJointMotion lin[3] = {cj.xMotion, cj.yMotion, cj.zMotion};
    const JointDrive* drives[3] = {&cj.xDrive, &cj.yDrive, &cj.zDrive};
    const btScalar target[3] = {cj.targetPosition.x, cj.targetPosition.y, cj.targetPosition.z};
    const btScalar targetV[3] = {cj.targetVelocity.x, cj.targetVelocity.y, cj.targetVelocity.z};
    const btScalar linLimit = std::max(0.f, cj.linearLimit.limit);
    btScalar limited2 = 0;
    for (int i = 0; i < 3; ++i) {
        if (lin[i] == ConfigurableJointMotion::Locked || (lin[i] == ConfigurableJointMotion::Limited && linLimit <= 0))
        {
            slot = i;
            linear(ax[i], dj[i], 0, -inf, inf, 0, 0, false);
        } else if (lin[i] == ConfigurableJointMotion::Limited) limited2 += dj[i] * dj[i];
    }
    if (limited2 > 0 && linLimit > 0) {
        const btScalar r = std::sqrt(limited2);
        const btScalar C = r - linLimit;
        if (C > -kLimitSlop) {
            btVector3 u(0, 0, 0);
            for (int i = 0; i < 3; ++i)
                if (lin[i] == ConfigurableJointMotion::Limited) u += ax[i] * dj[i];
            u /= r;
            const bool soft = cj.linearLimitSpring.spring > 0;
            slot = 3;
            if (!soft || C > 0) linear(u, C, 0, -inf, 0, cj.linearLimitSpring.spring, cj.linearLimitSpring.damper, soft);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (lin[i] == ConfigurableJointMotion::Locked) continue;
        const JointDrive& dr = *drives[i];
        if (dr.positionSpring <= 0 && dr.positionDamper <= 0) continue;
        const btScalar maxImpulse = std::isfinite(dr.maximumForce) ? std::max(0.f, dr.maximumForce) * h : inf;
        if (maxImpulse <= 0) continue;
        slot = 4 + i;
        linear(ax[i], dj[i] - target[i], targetV[i], -maxImpulse, maxImpulse, std::max(0.f, dr.positionSpring),
               std::max(0.f, dr.positionDamper), true);
    }

    // --- Angular axes ---
    const btQuaternion rest = objB.getRotation() * Bt(j.restRelative);
    const btQuaternion jointQ = [&] {
        btQuaternion q;
        basisLocal.getRotation(q);
        return q;
    }();
    const btQuaternion rel = jointQ.inverse() * (rest.inverse() * objA.getRotation()) * jointQ;
    btScalar ang[3];
    TwistSwing(rel, ang[0], ang[1], ang[2]);
    const ConfigurableJointMotion angM[3] = {cj.angularXMotion, cj.angularYMotion, cj.angularZMotion};
    const btScalar hiLim[3] = {cj.highAngularXLimit.limit * kDegToRad, cj.angularYLimit.limit * kDegToRad,
                               cj.angularZLimit.limit * kDegToRad};
    const btScalar loLim[3] = {cj.lowAngularXLimit.limit * kDegToRad, -cj.angularYLimit.limit * kDegToRad,
                               -cj.angularZLimit.limit * kDegToRad};
    const SoftJointLimitSpring* limSpring[3] = {&cj.angularXLimitSpring, &cj.angularYZLimitSpring, &cj.angularYZLimitSpring};
    for (int i = 0; i < 3; ++i) {
        const bool locked = angM[i] == ConfigurableJointMotion::Locked ||
                            (angM[i] == ConfigurableJointMotion::Limited && hiLim[i] <= loLim[i]);
        if (locked) {
            slot = 7 + i;
            angularRow(ax[i], ang[i], 0, -inf, inf, 0, 0, false);
            continue;
        }
        if (angM[i] != ConfigurableJointMotion::Limited) continue;
        const bool soft = limSpring[i]->spring > 0;
        const btScalar up = ang[i] - hiLim[i];
        slot = 10 + i;
        if (up > -kLimitSlop && (!soft || up > 0))
            angularRow(ax[i], up, 0, -inf, 0, limSpring[i]->spring, limSpring[i]->damper, soft);
        const btScalar down = loLim[i] - ang[i];
        slot = 13 + i;
        if (down > -kLimitSlop && (!soft || down > 0))
            angularRow(-ax[i], down, 0, -inf, 0, limSpring[i]->spring, limSpring[i]->damper, soft);
    }
    btScalar tgt[3];
    TwistSwing(Bt(cj.targetRotation), tgt[0], tgt[1], tgt[2]);
    const btScalar tgtW[3] = {cj.targetAngularVelocity.x, cj.targetAngularVelocity.y, cj.targetAngularVelocity.z};
    for (int i = 0; i < 3; ++i) {
        if (angM[i] == ConfigurableJointMotion::Locked) continue;
        const JointDrive& dr = cj.rotationDriveMode == RotationDriveMode::Slerp ? cj.slerpDrive
                                                                               : (i == 0 ? cj.angularXDrive : cj.angularYZDrive);
        if (dr.positionSpring <= 0 && dr.positionDamper <= 0) continue;
        const btScalar maxImpulse = std::isfinite(dr.maximumForce) ? std::max(0.f, dr.maximumForce) * h : inf;
        if (maxImpulse <= 0) continue;
        slot = 16 + i;
        angularRow(ax[i], ang[i] - tgt[i], tgtW[i], -maxImpulse, maxImpulse, std::max(0.f, dr.positionSpring),
                   std::max(0.f, dr.positionDamper), true);
    }
}

// Snaps the joint's own body back when its anchor drifted further than projectionDistance
// along the held axes (locked, or limited beyond the limit).
void PhysicsWorld::Impl::Project(PhysicsJoint& j) {
    ConfigurableJoint& cj = *j.joint;
    const btTransform objA = BodyObjectPose(*j.a);
    const btTransform objB = j.b ? BodyObjectPose(*j.b) : btTransform::getIdentity();
    const btVector3 pA = objA * Bt(Vector3::Scale(cj.anchor, j.a->rb->transform()->lossyScale()));
    const btVector3 pB = j.b ? objB * Bt(Vector3::Scale(cj.connectedAnchor, j.b->rb->transform()->lossyScale())) : Bt(cj.connectedAnchor);
    btVector3 X, Y;
    JointAxes(cj, X, Y);
    const btVector3 axes[3] = {objA.getBasis() * X, objA.getBasis() * Y, objA.getBasis() * X.cross(Y)};
    const ConfigurableJointMotion m[3] = {cj.xMotion, cj.yMotion, cj.zMotion};
    const btVector3 d = pA - pB;
    btVector3 error(0, 0, 0), limited(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        if (m[i] == ConfigurableJointMotion::Locked) error += axes[i] * d.dot(axes[i]);
        else if (m[i] == ConfigurableJointMotion::Limited) limited += axes[i] * d.dot(axes[i]);
    }
    const btScalar over = limited.length() - std::max(0.f, cj.linearLimit.limit);
    if (over > 0) error += limited.normalized() * over;
    const btScalar e = error.length();
    const btScalar allowed = std::max(0.f, cj.projectionDistance);
    if (e <= allowed || e <= 0) return;
    btTransform com = j.a->body->getWorldTransform();
    com.setOrigin(com.getOrigin() - error * ((e - allowed) / e));
    j.a->body->setWorldTransform(com);
    j.a->body->setInterpolationWorldTransform(com);
}

void PhysicsWorld::Impl::AfterStepJoints(float dt) {
    for (std::size_t i = 0; i < joints.size(); ++i) {
        PhysicsJoint& j = *joints[i];
        ConfigurableJoint& cj = *j.joint;
        if (!j.constraint || dt <= 0) {
            cj.currentForce_ = cj.currentTorque_ = Vector3::zero();
            continue;
        }
        const Vector3 force = En(j.linearImpulse / dt);
        const Vector3 torque = En(j.angularImpulse / dt);
        cj.currentForce_ = force;
        cj.currentTorque_ = torque;
        if (cj.projectionMode == JointProjectionMode::PositionAndRotation && !j.a->kinematic) Project(j);
        const float f = force.magnitude(), t = torque.magnitude();
        if (f > cj.breakForce || t > cj.breakTorque) {
            j.broken = true;
            DropConstraint(j);
            cj.onJointBreak.Invoke(f > cj.breakForce ? f : t);
            SceneObject::Destroy(&cj);
        }
    }
}

// ======================= Contact filtering in the solver =======================

void PhysicsWorld::Impl::FilterManifolds(btPersistentManifold** manifolds, int n) {
    filteredManifolds.clear();
    scratchUsed.clear();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = manifolds[i];
        const int np = m->getNumContacts();
        int keep[MANIFOLD_CACHE_SIZE];
        int kept = 0;
        for (int k = 0; k < np; ++k)
            if (PointResponds(m->getContactPoint(k))) keep[kept++] = k;
        if (kept == np) {
            filteredManifolds.push_back(m);
            continue;
        }
        if (kept == 0) continue;
        // Some points of this pair of bodies must not push (a trigger or ignored child): solve a copy
        // holding only the others and hand the solver's impulses back afterwards.
        if (scratchUsed.size() == scratchManifolds.size())
            scratchManifolds.push_back(std::make_unique<btPersistentManifold>());
        btPersistentManifold* s = scratchManifolds[scratchUsed.size()].get();
        s->clearManifold();
        s->setBodies(m->getBody0(), m->getBody1());
        s->setContactBreakingThreshold(m->getContactBreakingThreshold());
        s->setContactProcessingThreshold(m->getContactProcessingThreshold());
        ScratchMap map{m, s, {}, kept};
        for (int k = 0; k < kept; ++k) {
            map.map[k] = keep[k];
            s->addManifoldPoint(m->getContactPoint(keep[k]));
        }
        scratchUsed.push_back(map);
        filteredManifolds.push_back(s);
    }
}

void PhysicsWorld::Impl::RestoreScratch() {
    for (const ScratchMap& map : scratchUsed) {
        for (int k = 0; k < map.count && k < map.scratch->getNumContacts(); ++k)
            map.original->getContactPoint(map.map[k]) = map.scratch->getContactPoint(k);
        map.scratch->clearManifold();
    }
    scratchUsed.clear();
}

// ======================= After the step =======================

void PhysicsWorld::Impl::ClampVelocity(PhysicsBody& b) {
    btRigidBody& body = *b.body;
    btVector3 v = body.getLinearVelocity();
    btVector3 w = body.getAngularVelocity();
    if (!Finite(v)) v.setZero();
    if (!Finite(w)) w.setZero();
    // Scaled down first so the length cannot overflow.
    const btScalar maxV = self->maxLinearVelocity;
    const btScalar maxW = b.rb->maxAngularVelocity();
    const btScalar bigV = v.absolute()[v.absolute().maxAxis()];
    if (bigV > maxV) v *= maxV / bigV;
    if (v.length2() > maxV * maxV) v *= maxV / v.length();
    const btScalar bigW = w.absolute()[w.absolute().maxAxis()];
    if (bigW > maxW) w *= maxW / bigW;
    if (w.length2() > maxW * maxW) w *= maxW / w.length();
    body.setLinearVelocity(v);
    body.setAngularVelocity(w);
}

void PhysicsWorld::Impl::CheckBounds() {
    const float extent = self->worldBoundsExtent;
    for (auto& bp : bodies) {
        PhysicsBody& b = *bp;
        if (b.kinematic || !b.inWorld) continue;
        btRigidBody& body = *b.body;
        const btTransform& t = body.getWorldTransform();
        if (!Finite(t) || !Finite(body.getLinearVelocity()) || !Finite(body.getAngularVelocity()) ||
            body.getActivationState() == DISABLE_SIMULATION) {
            Log::Error("Rigidbody \"", b.rb->gameObject()->name, "\" reached a non-finite state; put back to its last pose and asleep");
            body.setCenterOfMassTransform(b.lastGood);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(ISLAND_SLEEPING);
            continue;
        }
        const btVector3& o = t.getOrigin();
        const bool outside = std::fabs(o.x()) > extent || std::fabs(o.y()) > extent || std::fabs(o.z()) > extent;
        if (outside) {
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

void PhysicsWorld::Impl::WriteBack() {
    if (depthDirty) SortDepth();
    for (PhysicsBody* bp : depthOrder) {
        PhysicsBody& b = *bp;
        Transform& t = *b.rb->transform();
        if (b.kinematic) {
            if (b.hasTarget) {
                b.hasTarget = false;
                WritePose(b, b.targetPos, b.targetRot);
            }
            continue;
        }
        b.prevPos = b.curPos;
        b.prevRot = b.curRot;
        if (!b.body->isActive() && t.changeCount() == b.transformCount) continue;
        const btTransform o = BodyObjectPose(b);
        b.curPos = En(o.getOrigin());
        b.curRot = En(o.getRotation());
        WritePose(b, b.curPos, b.curRot);
    }
}

void PhysicsWorld::Impl::GatherContacts() {
    std::swap(pairs, previousPairs);
    std::swap(pairIndex, previousIndex);
    pairs.clear();
    pairIndex.Clear();
    points.clear();
    struct Raw {
        int pair;
        StepPoint p;
    };
    static thread_local std::vector<Raw> raw;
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
            const int found = pairIndex.Insert(key, static_cast<int>(pairs.size()), inserted);
            if (inserted) {
                StepPair p;
                p.key = key;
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
            StepPair& p = pairs[static_cast<std::size_t>(found)];
            p.silent = p.silent && silent;
            const bool xFirst = x->id < y->id;
            const btVector3 nB = pt.m_normalWorldOnB;  // from body1 toward body0
            btVector3 j0 = nB * pt.m_appliedImpulse + pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                           pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2;
            if (p.trigger) j0.setZero();
            StepPoint sp;
            sp.point = En((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            sp.normal = En(xFirst ? nB : -nB);
            sp.separation = pt.getDistance();
            sp.impulse = p.trigger ? 0.f : pt.m_appliedImpulse;
            p.impulseOnFirst += En(xFirst ? j0 : -j0);
            raw.push_back({found, sp});
        }
    }
    // Points grouped by pair.
    for (const Raw& r : raw) ++pairs[static_cast<std::size_t>(r.pair)].pointCount;
    int at = 0;
    for (StepPair& p : pairs) {
        p.pointBegin = at;
        at += p.pointCount;
        p.pointCount = 0;
    }
    points.resize(static_cast<std::size_t>(at));
    for (const Raw& r : raw) {
        StepPair& p = pairs[static_cast<std::size_t>(r.pair)];
        points[static_cast<std::size_t>(p.pointBegin + p.pointCount++)] = r.p;
    }
    // Relative velocity at the middle of the contact.
    for (StepPair& p : pairs) {
        if (p.pointCount == 0) continue;
        Vector3 c{};
        for (int k = 0; k < p.pointCount; ++k) c += points[static_cast<std::size_t>(p.pointBegin + k)].point;
        c /= static_cast<float>(p.pointCount);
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

void SendCollision(SceneObject* o, Phase phase, const Collision& c) {
    if (!o) return;
    Ref<SceneObject> keep(o);
    for (std::size_t i = 0; keep && i < o->components().size(); ++i) {
        Component* comp = o->components()[i].get();
        if (comp->IsPendingDestroy()) continue;
        switch (phase) {
            case Phase::Enter: comp->OnCollisionEnter(c); break;
            case Phase::Stay: comp->OnCollisionStay(c); break;
            case Phase::Exit: comp->OnCollisionExit(c); break;
        }
    }
}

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
    static thread_local std::vector<char> consumed;
    consumed.assign(previousPairs.size(), 0);
    auto sides = [&](const StepPair& p, Phase phase) {
        Collider* first = p.firstRef.get();
        Collider* second = p.secondRef.get();
        if (!first || !second) return;
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? first : second;
            Collider* other = side == 0 ? second : first;
            if (!p.firstRef || !p.secondRef) return;
            const Ref<Rigidbody>& selfBody = side == 0 ? p.firstBody : p.secondBody;
            const Ref<Rigidbody>& otherBody = side == 0 ? p.secondBody : p.firstBody;
            SceneObject* selfObject = self->gameObject();
            Rigidbody* rb = selfBody.get();
            SceneObject* bodyObject = rb && rb->gameObject() != selfObject ? rb->gameObject() : nullptr;
            if (p.trigger) {
                SendTrigger(selfObject, phase, *other);
                if (bodyObject && p.firstRef && p.secondRef) SendTrigger(bodyObject, phase, *other);
                continue;
            }
            Collision& c = record;
            c.collider = Ref<Collider>(other);
            c.rigidbody = otherBody;
            c.gameObject = Ref<SceneObject>(other->gameObject());
            c.thisCollider = Ref<Collider>(self);
            c.thisRigidbody = selfBody;
            c.contacts.clear();
            const float sign = side == 0 ? 1.f : -1.f;
            if (phase != Phase::Exit) {
                for (int k = 0; k < p.pointCount; ++k) {
                    const StepPoint& sp = points[static_cast<std::size_t>(p.pointBegin + k)];
                    ContactPoint cp;
                    cp.point = sp.point;
                    cp.normal = sp.normal * sign;
                    cp.separation = sp.separation;
                    cp.impulse = sp.impulse;
                    cp.thisCollider = c.thisCollider;
                    cp.otherCollider = c.collider;
                    c.contacts.push_back(std::move(cp));
                }
                c.impulse = p.impulseOnFirst * sign;
                c.relativeVelocity = p.relVelOfSecond * sign;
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
        if (stay) consumed[static_cast<std::size_t>(prev)] = 1;
        if (!stay) sides(p, Phase::Enter);
        else if (!p.silent) sides(p, Phase::Stay);
    }
    for (std::size_t i = 0; i < previousPairs.size(); ++i)
        if (!consumed[i]) sides(previousPairs[i], Phase::Exit);
    record.contacts.clear();
}

// ======================= Module =======================

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.self = this;
    m.config = std::make_unique<btDefaultCollisionConfiguration>();
    m.dispatcher = std::make_unique<btCollisionDispatcher>(m.config.get());
    m.broadphase = std::make_unique<btDbvtBroadphase>();
    m.solver = std::make_unique<Solver>(&m);
    m.world = std::make_unique<btDiscreteDynamicsWorld>(m.dispatcher.get(), m.broadphase.get(), m.solver.get(), m.config.get());
    m.world->setGravity(Bt(gravity_));
    m.filter = std::make_unique<PairFilter>(&m);
    m.world->getPairCache()->setOverlapFilterCallback(m.filter.get());
    m.world->getSolverInfo().m_numIterations = defaultSolverIterations;
    gContactAddedCallback = &OnContactAdded;
    g_impl = &m;
}

PhysicsWorld::~PhysicsWorld() {
    Impl& m = *impl_;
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
        if (c.collider) c.collider->slot_ = -1;
    }
    m.joints.clear();
    m.bodies.clear();
    m.slots.clear();
    m.world.reset();
    if (g_impl == &m) g_impl = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() { return Engine::Current().GetOrAddModule<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::Find() { return Engine::HasCurrent() ? Engine::Current().GetModule<PhysicsWorld>() : nullptr; }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (const ColliderRec& c : impl_->slots) n += c.collider != nullptr;
    return n;
}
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
    gravity_ = g;
    impl_->world->setGravity(Bt(g));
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
    const bool was = !m.LayersCollide(l1, l2);
    if (ignore) {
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
    if (l1 < 0 || l1 > 31 || l2 < 0 || l2 > 31) return false;
    return !impl_->LayersCollide(l1, l2);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    Impl& m = *impl_;
    const PairKey key = MakeKey(a.instanceId(), b.instanceId());
    const bool changed = ignore ? m.ignoredPairs.insert(key).second : m.ignoredPairs.erase(key) > 0;
    if (!changed) return;
    if (ColliderRec* r = m.Rec(a.slot_)) m.Refilter(*r);
    if (ColliderRec* r = m.Rec(b.slot_)) m.Refilter(*r);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
    return impl_->ignoredPairs.count(MakeKey(a.instanceId(), b.instanceId())) > 0;
}

void PhysicsWorld::Sync() {
    Impl& m = *impl_;
    g_impl = &m;
    const float dt = Time::fixedDeltaTime();
    if (m.ownersDirty) {
        m.ownersDirty = false;
        for (std::size_t i = 0; i < m.slots.size(); ++i)
            if (m.slots[i].collider) m.SetOwner(static_cast<int>(i), m.FindOwner(m.slots[i]));
        m.depthDirty = true;
    }
    for (std::size_t i = 0; i < m.slots.size(); ++i) {
        ColliderRec& c = m.slots[i];
        if (!c.collider) continue;
        Transform& t = *c.collider->transform();
        bool moved = false;
        bool refilter = false;
        const int layer = c.collider->gameObject()->layer;
        if (layer != c.layer) {
            c.layer = layer;
            refilter = true;
        }
        if (t.changeCount() != c.transformCount) {
            c.transformCount = t.changeCount();
            PhysicsBody* owner = m.FindOwner(c);
            if (owner != c.owner) m.SetOwner(static_cast<int>(i), owner);
            if (!(t.lossyScale() == c.builtScale)) c.shapeDirty = true;
            moved = true;
        }
        if (auto* mc = dynamic_cast<MeshCollider*>(c.collider); mc && mc->meshVersion() != c.builtMesh) c.shapeDirty = true;
        if (c.owner) {
            if (c.shapeDirty) c.owner->shapeDirty = true;
            else if (moved && !c.owner->shapeDirty && c.shape) {
                const btTransform local = m.ObjectPose(*c.owner->rb->transform()).inverse() * m.ObjectPose(t) * m.ShapeOffset(c);
                if (!Near(local, c.local, 1e-5f)) {
                    PhysicsBody& o = *c.owner;
                    if (o.compound && c.childIndex >= 0 && c.childIndex < o.compound->getNumChildShapes() &&
                        o.compound->getChildShape(c.childIndex) == c.shape.get()) {
                        // A child moved within its body: move the compound's child only (the centre of mass
                        // and inertia stay until the body is rebuilt).
                        c.local = local;
                        c.childInBody = btTransform(btQuaternion::getIdentity(), -Bt(o.com)) * local;
                        o.compound->updateChildTransform(c.childIndex, c.childInBody, false);
                        o.childMoved = true;
                    } else {
                        o.shapeDirty = true;
                    }
                }
            }
            if (refilter) m.Refilter(c);
        } else {
            if (c.shapeDirty) {
                m.BuildShape(c);
                m.PlaceStatic(c);
            } else if (moved || !c.inWorld) {
                m.PlaceStatic(c);
            }
            if (refilter) m.Refilter(c);
        }
    }
    for (auto& bp : m.bodies) {
        PhysicsBody& b = *bp;
        Transform& t = *b.rb->transform();
        const bool firstSync = b.transformCount == kNeverSeen;
        const bool teleported = t.changeCount() != b.transformCount;
        if (b.shapeDirty) m.RebuildBody(b);
        else if (b.childMoved && b.compound) {
            b.compound->recalculateLocalAabb();
            if (b.inWorld) m.world->updateSingleAabb(b.body.get());
            b.body->activate(true);
        }
        b.childMoved = false;
        if (b.settingsDirty || b.appliedDt != dt) m.ApplySettings(b, dt);
        if (teleported) {
            b.transformCount = t.changeCount();
            m.depthDirty = true;
            const btTransform pose = m.ComPose(b, m.ObjectPose(t));
            if (b.kinematic) {
                b.body->setWorldTransform(pose);
            } else {
                b.body->setCenterOfMassTransform(pose);
                if (!firstSync) b.body->activate(true);
                b.curPos = b.prevPos = t.position();
                b.curRot = b.prevRot = t.rotation();
            }
        }
        if (b.kinematic && b.hasTarget) b.body->setWorldTransform(m.ComPose(b, Pose(b.targetPos, b.targetRot)));
    }
    for (auto& j : m.joints) m.SyncJoint(*j);
    if (m.depthDirty) m.SortDepth();
    m.UpdateSolverIterations();
}

void PhysicsWorld::OnPhysicsStep(float seconds) {
    Impl& m = *impl_;
    Sync();
    for (auto& j : m.joints) {
        j->linearImpulse.setZero();
        j->angularImpulse.setZero();
    }
    for (auto& b : m.bodies) {
        if (!b->kinematic) m.ClampVelocity(*b);
        b->preV = b->body->getLinearVelocity();
        b->preW = b->body->getAngularVelocity();
        b->preCom = b->body->getWorldTransform().getOrigin();
    }
    m.world->stepSimulation(seconds, 0, seconds);
    ++steps_;
    m.AfterStepJoints(seconds);
    m.CheckBounds();
    m.WriteBack();
    m.RecordCounts();
    m.GatherContacts();
    m.DispatchContacts();
}

void PhysicsWorld::OnAfterPhysicsSteps() {
    Impl& m = *impl_;
    bool any = false;
    for (auto& b : m.bodies)
        if (b->rb->interpolation() != RigidbodyInterpolation::None && !b->kinematic) any = true;
    if (!any) return;
    if (m.depthDirty) m.SortDepth();
    const TimeState& ts = Engine::Current().time();
    const float step = static_cast<float>(ts.fixedDeltaTime);
    const float alpha = step > 0 ? std::clamp(static_cast<float>(ts.accumulator / ts.fixedDeltaTime), 0.f, 1.f) : 0.f;
    m.MarkClean();
    // Only bodies nobody moved since the step are shown interpolated.
    for (PhysicsBody* b : m.depthOrder) {
        b->interpolatedShown = false;
        if (b->kinematic || !b->clean) continue;
        const RigidbodyInterpolation mode = b->rb->interpolation();
        if (mode == RigidbodyInterpolation::Interpolate) {
            m.WritePose(*b, Vector3::LerpUnclamped(b->prevPos, b->curPos, alpha),
                        Quaternion::SlerpUnclamped(b->prevRot, b->curRot, alpha));
            b->interpolatedShown = true;
        } else if (mode == RigidbodyInterpolation::Extrapolate) {
            const Vector3 v = En(b->body->getLinearVelocity());
            m.WritePose(*b, b->curPos + v * (alpha * step), b->curRot);
            b->interpolatedShown = true;
        } else if (b->rb->transform()->changeCount() != b->transformCount) {
            m.WritePose(*b, b->curPos, b->curRot);  // dragged along by an interpolated parent
        }
    }
    m.RecordClean();
}

void PhysicsWorld::OnBeginFrame() {
    Impl& m = *impl_;
    // Bodies removed since the last step (an object switched off in the frame's updates) leave
    // the order stale.
    if (m.depthDirty) m.SortDepth();
    bool any = false;
    for (PhysicsBody* b : m.depthOrder) any = any || b->interpolatedShown;
    if (!any) return;
    // Put the physics pose back on bodies shown interpolated, unless game code moved them since
    // (then the move is a teleport, picked up before the next step).
    m.MarkClean();
    for (PhysicsBody* b : m.depthOrder) {
        const bool shown = b->interpolatedShown;
        b->interpolatedShown = false;
        if (b->kinematic || !b->clean) continue;
        if (shown || b->rb->transform()->changeCount() != b->transformCount) m.WritePose(*b, b->curPos, b->curRot);
    }
    m.RecordClean();
}

// ======================= Component hooks =======================

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
    Impl& m = *impl_;
    assert(!rb.body_);
    auto b = std::make_unique<PhysicsBody>();
    b->rb = &rb;
    b->id = rb.instanceId();
    b->seq = ++m.seq;
    b->kinematic = rb.isKinematic();
    m.CreateBody(*b);
    b->body->setLinearVelocity(Bt(rb.pendingVelocity_));
    b->body->setAngularVelocity(Bt(rb.pendingAngularVelocity_));
    rb.body_ = b.get();
    m.bodies.push_back(std::move(b));
    m.ownersDirty = true;
    m.depthDirty = true;
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
    Impl& m = *impl_;
    PhysicsBody* b = rb.body_;
    if (!b) return;
    rb.pendingVelocity_ = En(b->body->getLinearVelocity());
    rb.pendingAngularVelocity_ = En(b->body->getAngularVelocity());
    for (auto& j : m.joints)
        if (j->a == b || j->b == b) m.DropConstraint(*j);
    for (int slot : b->colliders) {
        ColliderRec& c = m.slots[static_cast<std::size_t>(slot)];
        c.owner = nullptr;
        c.shapeDirty = true;
    }
    b->colliders.clear();
    if (b->inWorld) m.WakeTouching(b->body.get());
    m.RemoveFromWorld(*b);
    b->body->setCollisionShape(&m.emptyShape);
    rb.body_ = nullptr;
    m.bodies.erase(std::find_if(m.bodies.begin(), m.bodies.end(), [b](const auto& p) { return p.get() == b; }));
    m.ownersDirty = true;
    m.depthDirty = true;
}

void PhysicsWorld::RigidbodySettingsChanged(Rigidbody& rb) {
    if (rb.body_) rb.body_->settingsDirty = true;
}

void PhysicsWorld::RigidbodyMassChanged(Rigidbody& rb) {
    PhysicsBody* b = rb.body_;
    if (!b) return;
    b->shapeDirty = true;
    // Forces given before the next step already see the new mass.
    if (!b->kinematic && !rb.isKinematic()) {
        const btScalar old = b->body->getInvMass() > 0 ? 1 / b->body->getInvMass() : rb.mass();
        b->inertia = b->inertia * (rb.mass() / old);
        b->body->setMassProps(rb.mass(), Bt(b->inertia));
        b->body->updateInertiaTensor();
    }
}

void PhysicsWorld::AddCollider(Collider& c) {
    Impl& m = *impl_;
    assert(c.slot_ < 0);
    int slot;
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
    r.id = c.instanceId();
    r.trigger = c.isTrigger();
    r.layer = c.gameObject()->layer;
    c.slot_ = slot;
    PhysicsBody* owner = m.FindOwner(r);
    if (owner) m.SetOwner(slot, owner);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    Impl& m = *impl_;
    ColliderRec* r = m.Rec(c.slot_);
    if (!r) return;
    const int slot = c.slot_;
    if (r->owner) m.SetOwner(slot, nullptr);
    m.RemoveStaticObject(*r);
    // The owner's compound still points at the shape: rebuild it before the shape goes.
    for (auto& b : m.bodies)
        if (b->shapeDirty) m.RebuildBody(*b);
    *r = ColliderRec{};
    c.slot_ = -1;
    m.freeSlots.push_back(slot);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    ColliderRec* r = impl_->Rec(c.slot_);
    if (!r) return;
    if (r->trigger != c.isTrigger()) {
        r->trigger = c.isTrigger();
        if (r->owner) r->owner->shapeDirty = true;
        else if (r->object) r->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                                         btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                                         (r->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        impl_->Refilter(*r);
    }
    r->shapeDirty = true;
    if (r->owner) r->owner->shapeDirty = true;
}

void PhysicsWorld::ColliderDestroyed(Collider& c) {
    Impl& m = *impl_;
    for (auto it = m.ignoredPairs.begin(); it != m.ignoredPairs.end();) {
        if (it->a == c.instanceId() || it->b == c.instanceId()) it = m.ignoredPairs.erase(it);
        else ++it;
    }
}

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
    m.DropConstraint(*rec);
    j.joint_ = nullptr;
    m.joints.erase(std::find_if(m.joints.begin(), m.joints.end(), [rec](const auto& p) { return p.get() == rec; }));
}

// ======================= Body state =======================

Vector3 PhysicsWorld::BodyVelocity(const PhysicsBody& b) const { return En(b.body->getLinearVelocity()); }

void PhysicsWorld::SetBodyVelocity(PhysicsBody& b, const Vector3& v) {
    if (b.kinematic) return;
    b.body->setLinearVelocity(Bt(v));
    if (v.sqrMagnitude() > 0) b.body->activate(true);
}

Vector3 PhysicsWorld::BodyAngularVelocity(const PhysicsBody& b) const { return En(b.body->getAngularVelocity()); }

void PhysicsWorld::SetBodyAngularVelocity(PhysicsBody& b, const Vector3& w) {
    if (b.kinematic) return;
    b.body->setAngularVelocity(Bt(w));
    if (w.sqrMagnitude() > 0) b.body->activate(true);
}

Vector3 PhysicsWorld::BodyPosition(const PhysicsBody& b) const { return En(impl_->BodyObjectPose(b).getOrigin()); }

Quaternion PhysicsWorld::BodyRotation(const PhysicsBody& b) const { return En(impl_->BodyObjectPose(b).getRotation()); }

void PhysicsWorld::TeleportBody(PhysicsBody& b, const Vector3& p, const Quaternion& r) {
    b.rb->transform()->SetPositionAndRotation(p, r);  // children and the step pick it up from the transform
    if (!b.kinematic) b.body->setCenterOfMassTransform(impl_->ComPose(b, Pose(p, r)));
}

void PhysicsWorld::MoveKinematic(PhysicsBody& b, const Vector3& p, const Quaternion& r) {
    if (!b.kinematic) {
        TeleportBody(b, p, r);
        return;
    }
    b.hasTarget = true;
    b.targetPos = p;
    b.targetRot = r;
}

void PhysicsWorld::AddBodyForce(PhysicsBody& b, const Vector3& f, ForceMode mode) {
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    const btScalar mass = b.rb->mass();
    switch (mode) {
        case ForceMode::Force: body.applyCentralForce(Bt(f)); break;
        case ForceMode::Acceleration: body.applyCentralForce(Bt(f) * mass); break;
        case ForceMode::Impulse: body.applyCentralImpulse(Bt(f)); break;
        case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + Bt(f) * body.getLinearFactor()); break;
    }
    body.activate(true);
}

void PhysicsWorld::AddBodyForceAtPosition(PhysicsBody& b, const Vector3& f, const Vector3& point, ForceMode mode) {
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    const btVector3 rel = Bt(point) - body.getWorldTransform().getOrigin();
    const btScalar mass = b.rb->mass();
    switch (mode) {
        case ForceMode::Force: body.applyForce(Bt(f), rel); break;
        case ForceMode::Acceleration: body.applyForce(Bt(f) * mass, rel); break;
        case ForceMode::Impulse: body.applyImpulse(Bt(f), rel); break;
        case ForceMode::VelocityChange: body.applyImpulse(Bt(f) * mass, rel); break;
    }
    body.activate(true);
}

void PhysicsWorld::AddBodyTorque(PhysicsBody& b, const Vector3& t, ForceMode mode) {
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    switch (mode) {
        case ForceMode::Force: body.applyTorque(Bt(t)); break;
        case ForceMode::Acceleration: body.applyTorque(body.getInvInertiaTensorWorld().inverse() * Bt(t)); break;
        case ForceMode::Impulse: body.applyTorqueImpulse(Bt(t)); break;
        case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + Bt(t) * body.getAngularFactor()); break;
    }
    body.activate(true);
}

Vector3 PhysicsWorld::BodyCenterOfMass(PhysicsBody& b) {
    if (b.shapeDirty) Sync();
    return b.com;
}

Vector3 PhysicsWorld::BodyInertia(PhysicsBody& b) {
    if (b.shapeDirty) Sync();
    return b.inertia;
}

void PhysicsWorld::BodyBounds(PhysicsBody& b, Vector3& lo, Vector3& hi) {
    if (b.shapeDirty) Sync();
    btVector3 l, h;
    b.body->getCollisionShape()->getAabb(b.body->getWorldTransform(), l, h);
    lo = En(l);
    hi = En(h);
}

void PhysicsWorld::SleepBody(PhysicsBody& b) {
    if (b.kinematic) return;
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeBody(PhysicsBody& b) {
    if (b.kinematic) return;
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->activate(true);
}

bool PhysicsWorld::IsBodySleeping(const PhysicsBody& b) const { return !b.kinematic && !b.body->isActive(); }

bool PhysicsWorld::ColliderBounds(const Collider& c, Vector3& lo, Vector3& hi) {
    Impl& m = *impl_;
    Sync();
    const ColliderRec* r = m.Rec(c.slot_);
    if (!r || !r->shape) return false;
    btTransform pose;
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
    if (r) return r->owner ? r->owner->rb : nullptr;
    Rigidbody* rb = c.gameObject()->GetComponentInParent<Rigidbody>();
    return rb && rb->physicsBody() ? rb : nullptr;
}

// ======================= Queries =======================

namespace {

struct CandidateCollector : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

struct AabbCollector : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    // The exact GJK ray test: the default approximate one loses centimetres against large shapes
    // (a short ray onto a 400 m box), which wheel casts cannot afford.
    ClosestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct OverlapResult : btManifoldResult {
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    bool hit = false;
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth <= 0) hit = true;
    }
};

bool ValidQuery(const Vector3& origin, const Vector3& dir, float radius, const char* what) {
    if (!Finite(origin) || !Finite(dir) || !std::isfinite(radius) || radius < 0) {
        Log::Error(what, ": refused a non-finite or negative argument");
        return false;
    }
    if (dir.sqrMagnitude() < 1e-20f) {
        Log::Error(what, ": zero direction");
        return false;
    }
    return true;
}

} // namespace

namespace {
bool WantTriggers(QueryTriggerInteraction q, bool global) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}

// Broadphase candidates along the segment, swept by a box of the given half extent (0 for rays).
template <typename M>
std::vector<const btCollisionObject*> SweepCandidates(M& m, const btVector3& from, const btVector3& to, btScalar half) {
    std::vector<const btCollisionObject*> objects;
    CandidateCollector cb;
    cb.out = &objects;
    const btVector3 rayDir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = rayDir[i] == 0 ? BT_LARGE_FLOAT : 1 / rayDir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    }
    cb.m_lambda_max = rayDir.dot(to - from);
    m.broadphase->rayTest(from, to, cb, btVector3(-half, -half, -half), btVector3(half, half, half));
    return objects;
}

// Calls test(slot, object, pose) for each collider shape of the candidates: every child of a
// body's compound, or the static collider itself.
template <typename M, typename F> void ForEachCandidateShape(M& m, const std::vector<const btCollisionObject*>& objects, F&& test) {
    for (const btCollisionObject* obj : objects) {
        if (obj->getUserIndex() == kKindBody) {
            const auto* b = static_cast<const PhysicsBody*>(obj->getUserPointer());
            for (int slot : b->colliders) test(slot, obj, obj->getWorldTransform() * m.slots[static_cast<std::size_t>(slot)].childInBody);
        } else if (obj->getUserIndex() == kKindStatic) {
            test(obj->getUserIndex2(), obj, obj->getWorldTransform());
        }
    }
}

// True when the probe sphere placed at `at` touches the shape placed at `pose`.
template <typename M>
bool ProbeTouches(M& m, btSphereShape& probe, const btTransform& at, const btCollisionObject* obj,
                  const btCollisionShape* shape, const btTransform& pose) {
    btCollisionObject probeObj;
    probeObj.setCollisionShape(&probe);
    probeObj.setWorldTransform(at);
    btCollisionObjectWrapper w0(nullptr, &probe, &probeObj, at, -1, -1);
    btCollisionObjectWrapper w1(nullptr, shape, obj, pose, -1, -1);
    btCollisionAlgorithm* algo = m.dispatcher->findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algo) return false;
    OverlapResult res(&w0, &w1);
    algo->processCollision(&w0, &w1, m.world->getDispatchInfo(), &res);
    algo->~btCollisionAlgorithm();
    m.dispatcher->freeCollisionAlgorithm(algo);
    return res.hit;
}
} // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    if (!ValidQuery(origin, direction, 0, "Raycast") || std::isnan(maxDistance) || maxDistance <= 0) return hits;
    Sync();
    Impl& m = *impl_;
    const float reach = std::min(maxDistance, 2 * worldBoundsExtent);
    const Vector3 dir = direction.normalized();
    const btVector3 from = Bt(origin), to = Bt(origin + dir * reach);
    const btVector3 rayDir = (to - from).normalized();
    const std::vector<const btCollisionObject*> objects = SweepCandidates(m, from, to, 0);
    const bool hitTriggers = WantTriggers(triggers, queriesHitTriggers);
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    auto test = [&](int slot, const btCollisionObject* obj, const btTransform& pose) {
        ColliderRec* r = m.Rec(slot);
        if (!r || !r->shape || !mask.Contains(r->layer) || (r->trigger && !hitTriggers)) return;
        if (r->shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // Boxes (grounds, walls) exactly: a slab test in the box's frame.
            const auto* box = static_cast<const btBoxShape*>(r->shape.get());
            const btVector3 half = box->getHalfExtentsWithMargin();
            const btTransform inv = pose.inverse();
            const btVector3 o = inv * from, d = inv.getBasis() * (to - from);
            btScalar enter = 0, leave = 1;
            int axis = -1;
            btScalar sign = 0;
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(d[i]) < btScalar(1e-12)) {
                    if (o[i] < -half[i] || o[i] > half[i]) return;
                    continue;
                }
                btScalar t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
                btScalar s = -1;
                if (t0 > t1) {
                    std::swap(t0, t1);
                    s = 1;
                }
                if (t0 > enter) {
                    enter = t0;
                    axis = i;
                    sign = s;
                }
                leave = std::min(leave, t1);
                if (enter > leave) return;
            }
            if (axis < 0) return;  // starts inside the box: not reported, as for other shapes
            btVector3 local(0, 0, 0);
            local[axis] = sign;
            RaycastHit h;
            h.point = En(from + (to - from) * enter);
            h.normal = En((pose.getBasis() * local).normalized());
            h.distance = enter * reach;
            h.collider = Ref<Collider>(r->collider);
            hits.push_back(std::move(h));
            return;
        }
        ClosestRay res(from, to);
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(obj), r->shape.get(), pose, res);
        if (!res.hasHit()) return;
        RaycastHit h;
        h.point = En(res.m_hitPointWorld);
        btVector3 n = res.m_hitNormalWorld.length2() > 0 ? res.m_hitNormalWorld.normalized() : -rayDir;
        if (n.dot(rayDir) > 0) n = -n;
        h.normal = En(n);
        h.distance = res.m_closestHitFraction * reach;
        h.triangleIndex = res.triangle;
        h.collider = Ref<Collider>(r->collider);
        hits.push_back(std::move(h));
    };
    ForEachCandidateShape(m, objects, test);
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
    auto hits = RaycastAll(origin, direction, maxDistance, mask, triggers);
    if (hits.empty()) return false;
    if (hit) *hit = std::move(hits.front());
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    if (!ValidQuery(origin, direction, radius, "SphereCast") || std::isnan(maxDistance) || maxDistance <= 0) return hits;
    Sync();
    Impl& m = *impl_;
    const float reach = std::min(maxDistance, 2 * worldBoundsExtent);
    const Vector3 dir = direction.normalized();
    const btVector3 from = Bt(origin), to = Bt(origin + dir * reach);
    const btScalar r = std::max(radius, 1e-4f);
    btSphereShape sphere(r);
    const btVector3 rayDir = (to - from).normalized();
    const std::vector<const btCollisionObject*> objects = SweepCandidates(m, from, to, r);
    const bool hitTriggers = WantTriggers(triggers, queriesHitTriggers);
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    btSphereShape probe(r);
    auto test = [&](int slot, const btCollisionObject* obj, const btTransform& pose) {
        ColliderRec* rec = m.Rec(slot);
        if (!rec || !rec->shape || !mask.Contains(rec->layer) || (rec->trigger && !hitTriggers)) return;
        // Shapes the sphere already overlaps at the start are not hits.
        if (ProbeTouches(m, probe, fromT, obj, rec->shape.get(), pose)) return;
        btCollisionWorld::ClosestConvexResultCallback res(from, to);
        btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, const_cast<btCollisionObject*>(obj), rec->shape.get(), pose, res, 0);
        if (!res.hasHit()) return;
        RaycastHit h;
        h.point = En(res.m_hitPointWorld);
        btVector3 n = res.m_hitNormalWorld.length2() > 0 ? res.m_hitNormalWorld.normalized() : -rayDir;
        if (n.dot(rayDir) > 0) n = -n;
        h.normal = En(n);
        h.distance = res.m_closestHitFraction * reach;
        h.collider = Ref<Collider>(rec->collider);
        hits.push_back(std::move(h));
    };
    ForEachCandidateShape(m, objects, test);
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, LayerMask mask,
                              QueryTriggerInteraction triggers, RaycastHit* hit) {
    auto hits = SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
    if (hits.empty()) return false;
    if (hit) *hit = std::move(hits.front());
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (!ValidQuery(center, Vector3::up(), radius, "OverlapSphere")) return out;
    Sync();
    Impl& m = *impl_;
    const btScalar r = std::max(radius, 1e-4f);
    std::vector<const btCollisionObject*> objects;
    AabbCollector cb;
    cb.out = &objects;
    m.broadphase->aabbTest(Bt(center) - btVector3(r, r, r), Bt(center) + btVector3(r, r, r), cb);
    const bool hitTriggers = WantTriggers(triggers, queriesHitTriggers);
    btSphereShape probe(r);
    const btTransform at(btQuaternion::getIdentity(), Bt(center));
    std::vector<int> found;
    auto test = [&](int slot, const btCollisionObject* obj, const btTransform& pose) {
        ColliderRec* rec = m.Rec(slot);
        if (!rec || !rec->shape || !mask.Contains(rec->layer) || (rec->trigger && !hitTriggers)) return;
        if (ProbeTouches(m, probe, at, obj, rec->shape.get(), pose)) found.push_back(slot);
    };
    ForEachCandidateShape(m, objects, test);
    // In the order the colliders joined the world.
    std::sort(found.begin(), found.end(), [&](int a, int b) { return m.slots[static_cast<std::size_t>(a)].id < m.slots[static_cast<std::size_t>(b)].id; });
    for (int slot : found) out.push_back(m.slots[static_cast<std::size_t>(slot)].collider);
    return out;
}

} // namespace engine

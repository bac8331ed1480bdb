#pragma once
// The physics world's inner parts, shared by its source files (engine/physics only): Bullet
// conversions, the records kept per body, collider and joint, and the world's state.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/IgnoredPairs.h"
#include "engine/physics/IndexedPairCache.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/CompoundPairAlgorithm.h"
#include "engine/physics/ConvexPairAlgorithm.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PairKey.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SweepBroadphase.h"
#include "engine/physics/SweepLeaves.h"

namespace engine {

// --- Conversions ---
inline btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 En(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion En(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform Pose(const Vector3& p, const Quaternion& r) { return btTransform(Bt(r), Bt(p)); }

inline bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
// Every number of the pose finite (its basis entries, not a rotation worked out from them).
inline bool Finite(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return Finite(t.getOrigin()) && Finite(m[0]) && Finite(m[1]) && Finite(m[2]);
}
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline Vector3 AbsScale(const Vector3& s) { return Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)); }
inline bool Near(const btTransform& a, const btTransform& b, float eps) {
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
inline int SlotOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent) {
        const int s = w->getCollisionShape()->getUserIndex();
        if (s >= 0) return s;
    }
    return -1;
}

// The world whose contact callback Bullet calls (Bullet keeps one global callback).
extern PhysicsWorld::Impl* g_impl;

// Bullet's contact-added callback: tags each point with its collider slots and combines materials.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                    int, int);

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
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Entry{});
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


// --- Records ---

struct PhysicsBody {
    Rigidbody* rb = nullptr;
    Transform* tf = nullptr;  // rb's transform (a component's transform never changes)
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
    PhysicsBody* parentBody = nullptr;  // the nearest body above it, once parentKnown
    bool parentKnown = false;           // since the last depth sort
    bool listed = true;                 // in the world's list of bodies the per-frame passes visit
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
    bool sleepingBoxSet = false;  // its box was set once since it fell asleep (it has not moved since)
    int movingListHint = -1;      // where it stood in Bullet's list of moving bodies when last put there
    btTransform lastGood = btTransform::getIdentity();
    // Velocities and centre of mass at the start of the step (contact reports give the speed of impact).
    btVector3 preV{0, 0, 0}, preW{0, 0, 0}, preCom{0, 0, 0};
    // The body as the joint rows on it see it in one solve (its object pose and rotation, its
    // scale), worked out once for the many joints on it (a car's nodes on its body).
    struct JointView {
        std::uint64_t solve = 0;  // Impl::jointSolve it was worked out in (0: never)
        btTransform pose;
        btQuaternion rotation;
        Vector3 lossyScale;
    } jointView;
};

struct ColliderRec {
    Collider* collider = nullptr;  // null: free slot
    Transform* tf = nullptr;       // the collider's transform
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
    bool isMesh = false;  // a MeshCollider (its mesh can change under it)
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
    std::int64_t checkedStep = -1;  // the step whose numbers were last validated
    // The joint's axes in its body's frame (columns) and as a rotation, kept while the axis and
    // secondary axis they were made from stay as they are.
    bool axesBuilt = false;
    Vector3 axesFrom[2];
    btMatrix3x3 basisLocal;
    btQuaternion basisRotation;
    // Impulses of the last step on body A (world).
    btVector3 linearImpulse{0, 0, 0};
    btVector3 angularImpulse{0, 0, 0};
    // Each row's impulse of the last step, to start the next step's solve from.
    static constexpr int kRowSlots = 19;
    btScalar warm[kRowSlots] = {};
    // The rows that follow from the joint's settings alone (its locked axes and drives), worked
    // out from them and kept while they and the step length stay as they are (JointRows).
    struct PlannedRow {
        btScalar target, vTarget, lo, hi, spring, damper;  // target is subtracted when `subtract`
        std::int8_t slot, axis;
        bool angular, subtract, soft;
    };
    struct RowPlan {
        bool valid = false;      // false: work it out again before the next rows (settings changed)
        bool unlimited = false;  // no limited axis: the plan holds all of the joint's rows
        btScalar h = 0;          // the step length it was made for
        ConfigurableJointMotion motion[6]{};
        RotationDriveMode driveMode{};
        int count = 0;
        int split = 0;  // where the angular rows begin
        PlannedRow rows[6];
    } plan;
    // Last accepted numbers, to refuse non-finite writes.
    ConfigurableJoint* snapshotOf = nullptr;
    bool goodAccepted = false;  // good holds numbers that were all valid as they stood (none refused)
    // In ConfigurableJoint's order: its fields declared side by side compare as one run of bytes.
    struct Snapshot {
        Vector3 anchor, axis, secondaryAxis, connectedAnchor;
        SoftJointLimit linearLimit;
        SoftJointLimitSpring linearLimitSpring;
        SoftJointLimit lowAngularXLimit, highAngularXLimit;
        SoftJointLimitSpring angularXLimitSpring;
        SoftJointLimit angularYLimit, angularZLimit;
        SoftJointLimitSpring angularYZLimitSpring;
        JointDrive xDrive, yDrive, zDrive;
        Vector3 targetPosition, targetVelocity;
        JointDrive angularXDrive, angularYZDrive, slerpDrive;
        Quaternion targetRotation;
        Vector3 targetAngularVelocity;
        float breakForce, breakTorque, massScale, connectedMassScale, projectionDistance, projectionAngle;
    } good{};
    // Compared bit for bit: floats only, no padding.
    static_assert(sizeof(Snapshot) == 70 * sizeof(float));
};

// One solver row of a joint: J·v driven toward -bias within [lo, hi] (impulses), softened by gamma.
// Its vectors are kept by component, 16-byte aligned, for the solver's four-lane loads: j[c] holds
// component c (x, y, z) of the Jacobian's linear A, angular A, linear B and angular B parts.
struct JointRow {
    // Every field is the row builder's to fill: a new row is not zeroed or defaulted first.
    JointRow() {}
    alignas(16) btScalar j[3][4];  // Jacobian
    alignas(16) btScalar m[3][4];  // inverse mass times Jacobian (scaled), the same way
    btScalar bias;
    btScalar invEffMass;      // 1 / (J M⁻¹ Jᵀ + gamma)
    btScalar residualWeight;  // 1 / invEffMass (1 when there is none), for the solver's residual
    btScalar gamma;
    btScalar lo, hi;
    btScalar accum;
    PhysicsJoint* joint;
    bool angular;
    int slot;  // which row of the joint, for warm starting
};

// One joint's rows [begin, end) in this step's solve, all on the same two solver bodies.
struct JointRowBlock {
    int bodyA = 0, bodyB = 0;  // solver body indices
    int begin = 0, end = 0;
    // Two distinct bodies of the world (not Bullet's fixed body), both with linear and angular
    // factors 1: the rows run on local copies of the bodies' velocity changes.
    bool plain = false;
    int run = 1;  // plain blocks from this one on in a row on the same body B (this one included)
    // Each body's velocity plus its external impulse, fixed for the whole solve, by component as
    // in JointRow (linear A, angular A, linear B, angular B).
    alignas(16) btScalar base[3][4];  // filled when the block is made
};

struct PhysicsWorld::Impl {
    PhysicsWorld* self = nullptr;

    // Bullet objects (order of destruction matters: world before its parts).
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    ConvexPairAlgorithm::CreateFunc convexPairs;  // spheres, boxes and hulls, registered on the dispatcher
    CompoundPairAlgorithm::CreateFunc compoundPairs{false}, otherCompoundPairs{true};  // a compound as body0, as body1
    std::unique_ptr<IndexedPairCache> pairCache;
    std::unique_ptr<SweepBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<PhysicsBody>> bodies;  // registration order
    std::vector<PhysicsBody*> depthOrder;              // parents before children
    bool depthDirty = true;
    std::uint64_t sortedTree = ~std::uint64_t{0};      // SceneObject::treeChangeCount() at the last sort
    // The bodies the last write-back left awake, moving, kinematic or under such a body, in depth
    // order: the others stood still asleep, and the passes after the step have nothing to do for
    // them. Anything that may wake, move or change a body between steps sets liveStale, and the
    // passes then visit every body until the next write-back.
    std::vector<PhysicsBody*> live;
    bool liveStale = true;
    std::vector<ColliderRec> slots;
    std::vector<int> freeSlots;
    std::vector<std::unique_ptr<PhysicsJoint>> joints;
    std::uint64_t seq = 0;
    bool ownersDirty = true;
    // Queries skip the sync while nothing changed since the last one: no component hook fired
    // (pending), no transform moved (Transform::anyChangeCount) and no collision mesh was edited.
    bool pending = true;
    std::uint64_t syncedTransforms = ~std::uint64_t{0};
    std::vector<int> meshSlots;
    std::int64_t stepStamp = 0;
    // Query scratch, kept at its working size (queries call no user code, so none nests).
    std::vector<const btCollisionObject*> candidates;
    std::vector<RaycastHit> hitScratch;
    std::vector<int> foundScratch;  // counts steps begun, for per-step work done once
    int solverIterations = -1;
    // The iteration count is the most any body asks for: found again when a body comes, goes or
    // asks for another count, or the world's default changed.
    bool iterationsDirty = true;
    int iterationsDefault = -1;

    std::uint32_t layerIgnore[32] = {};
    IgnoredPairs ignoredPairs;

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
    struct RawPoint {
        int pair;
        StepPoint p;
    };
    std::vector<RawPoint> rawPoints;   // this step's points before grouping by pair
    std::vector<char> consumedPairs;   // last step's pairs seen again
    PairTable pairIndex, previousIndex;
    Collision record;

    std::vector<JointRow> rows;
    std::vector<JointRowBlock> rowBlocks;
    // Counts the solves that build joint rows (PhysicsBody::JointView::solve).
    std::uint64_t jointSolve = 0;
    // A joint's connected body's inverse mass and inertia under the joint's mass scale, kept while
    // the joints of one solve share the body and the scale.
    struct ConnectedMass {
        const PhysicsBody* body = nullptr;
        float massScale = 0;
        btScalar invMass = 0;
        btMatrix3x3 invI;
    } connectedMass;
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
    static bool Dynamic(const ColliderRec& c) { return c.owner && !c.owner->kinematic; }
    // Whether two colliders produce a response, a trigger event or nothing. The ignore list is
    // asked last: only pairs that would otherwise interact need it.
    enum class Interaction { None, Trigger, Contact };
    Interaction Classify(const ColliderRec& x, const ColliderRec& y) const {
        if (x.owner && x.owner == y.owner) return Interaction::None;
        if (!LayersCollide(x.layer, y.layer)) return Interaction::None;
        Interaction it;
        if (x.trigger || y.trigger) it = (x.owner || y.owner) ? Interaction::Trigger : Interaction::None;
        else it = (Dynamic(x) || Dynamic(y)) ? Interaction::Contact : Interaction::None;
        if (it != Interaction::None && ignoredPairs.Contains(x.id, y.id)) return Interaction::None;
        return it;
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
    // Releases every contact manifold that still names the object (pointers compared, never read);
    // called just before the object is freed, so no manifold outlives what it points at.
    void DropManifoldsOf(const btCollisionObject* o);
    void RemoveStaticObject(ColliderRec& c);
    btTransform ObjectPose(const Transform& t) const { return Pose(t.position(), t.rotation()); }
    btTransform ShapeOffset(const ColliderRec& c) const;
    PhysicsBody* FindOwner(const ColliderRec& c) const;
    void SetOwner(int slot, PhysicsBody* owner);

    // --- Bodies ---
    void CreateBody(PhysicsBody& b);
    // Moves a convex mesh child's points to its collider's new mesh; false when it must be rebuilt.
    bool ReshapeHullInPlace(ColliderRec& c, const MeshCollider& mc);
    void RebuildBody(PhysicsBody& b);
    void ApplySettings(PhysicsBody& b, float dt);
    void AddToWorld(PhysicsBody& b);
    void RemoveFromWorld(PhysicsBody& b);
    // Puts the collider's body or static object back through the pair filter (it reads something
    // new); `changedWith` given: only the answers against that collider's object changed.
    void Refilter(ColliderRec& c, const ColliderRec* changedWith = nullptr);
    bool inPlaceRefilter = true;  // off: through Bullet's remove and add (the same results)
    static btTransform BodyObjectPose(const PhysicsBody& b) {
        const btTransform& t = b.body->getWorldTransform();
        return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * Bt(b.com));
    }
    btTransform ComPose(const PhysicsBody& b, const btTransform& objectPose) const {
        return btTransform(objectPose.getBasis(), objectPose.getOrigin() + objectPose.getBasis() * Bt(b.com));
    }
    void WritePose(PhysicsBody& b, const Vector3& p, const Quaternion& r);
    void SortDepth();
    // The nearest body above b in the tree, or null (looked up once per depth sort).
    PhysicsBody* ParentBody(PhysicsBody& b) { return b.parentKnown ? b.parentBody : FindParentBody(b); }
    PhysicsBody* FindParentBody(PhysicsBody& b);
    // Depths change only with the tree (or the bodies in it).
    void SortDepthIfNeeded() {
        if (depthDirty || sortedTree != SceneObject::treeChangeCount()) SortDepth();
    }
    // The bodies the passes between steps must visit (see live).
    const std::vector<PhysicsBody*>& Visited() const { return liveStale ? depthOrder : live; }
    // Every body is visited: the plain walk over all colliders then, else each body's own.
    bool EveryBody(const std::vector<PhysicsBody*>& visited) const {
        return &visited == &depthOrder || visited.size() == depthOrder.size();
    }
    void RecordCounts();
    // Around our own transform writes between steps: what game code had not moved stays in step.
    // Visits the bodies given and their colliders.
    void MarkClean(const std::vector<PhysicsBody*>& visited);
    void RecordClean(const std::vector<PhysicsBody*>& visited);
    void UpdateSolverIterations();
    // Colliders and bodies brought in step with their components and transforms.
    void SyncBodies();
    // The same, only when something may have changed since (queries call it).
    void SyncForQuery();

    // --- Joints ---
    void SyncJoint(PhysicsJoint& j);
    void BuildJoint(PhysicsJoint& j);
    void DropConstraint(PhysicsJoint& j);
    void SanitizeJoint(PhysicsJoint& j);
    // Validates the joint's numbers once per step, before anything reads them.
    void CheckJoint(PhysicsJoint& j) {
        if (j.checkedStep == stepStamp) return;
        j.checkedStep = stepStamp;
        SanitizeJoint(j);
    }
    // Both of the joint's bodies asleep (a joint on the world counts its own body only).
    static bool JointAsleep(const PhysicsJoint& j) {
        return j.a && !j.a->body->isActive() && (!j.b || !j.b->body->isActive());
    }
    // Appends the joint's rows for this solve; plainA and plainB say whether its solver bodies are
    // plain (lanes::PlainBody).
    void AddJointRows(PhysicsJoint& j, int solverA, int solverB, bool plainA, bool plainB, btSolverBody* pool, btScalar h);
    void AfterStepJoints(float dt);
    void Project(PhysicsJoint& j);

    // --- Step ---
    void GatherContacts();
    void DispatchContacts();
    void CheckBounds();
    void WriteBack();
    void ClampVelocity(PhysicsBody& b);
    // Velocities and centre of mass at the start of the step, for the contact reports.
    static void RecordStart(PhysicsBody& b) {
        b.preV = b.body->getLinearVelocity();
        b.preW = b.body->getAngularVelocity();
        b.preCom = b.body->getWorldTransform().getOrigin();
    }

    // Solver hooks.
    void FilterManifolds(btPersistentManifold** manifolds, int n);
    void RestoreScratch();
};

// Bullet's world, minus the per-step work it does for sleeping bodies: it integrates and re-boxes
// every body every step, asleep or not, and builds islands when nothing is awake. Its broadphase
// must be a SweepBroadphase. Its island pass hands the solver the same batches in the same order as
// Bullet's (PhysicsWorldIslands.cpp). Its two continuous-collision phases are our own
// (PhysicsWorldSweeps.cpp): a fast body's sphere meets only the colliders it would touch, each
// child of a body filtered as its contacts are.
class SleepAwareWorld : public btDiscreteDynamicsWorld {
public:
    SleepAwareWorld(PhysicsWorld::Impl& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                    btConstraintSolver* solver, btCollisionConfiguration* config);
    ~SleepAwareWorld() override;
    void updateAabbs() override;
    // No body here has a motion state: there is nothing to hand the poses to.
    void synchronizeMotionStates() override {}
    // Forgets a manifold about to be released, should it be one of this step's predictive
    // contacts (the world releases those itself at the next step).
    void ForgetManifold(btPersistentManifold* m) { m_predictiveManifolds.remove(m); }
    // Takes the object (in the world) out and puts it back with the given group and mask, with
    // the same effect on every array, id and pair as Bullet's remove and add; see
    // SweepBroadphase::Reinsert for `changed`.
    void Reinsert(btCollisionObject* o, int group, int mask, const btCollisionObject* changed);

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override;

private:
    struct IslandBatches;  // PhysicsWorldIslands.cpp
    void BuildAndProcessIslands(IslandBatches& batches);
    // The first thing a sweep meets: how far along its motion (0..1), what, the normal there
    // (toward the sphere) and the point.
    struct SweepHit {
        btScalar fraction = 1;
        const btCollisionObject* object = nullptr;
        btVector3 normal{0, 0, 0}, point{0, 0, 0};
    };
    // Whether the body's sphere, moving from its pose to `to` (same basis), meets a collider it
    // collides with before the end, of the objects of the tree leaves its box meets; the first
    // such hit in `hit`.
    bool Sweep(btRigidBody& body, const btTransform& to, std::span<btBroadphaseProxy* const> leaves, SweepHit& hit);
    // Adds the box the body's sphere sweeps out on its way to `predicted` to this phase's walk.
    void AddSweepBox(const btRigidBody& body, const btTransform& predicted);
    // True when the body moves far enough in its step, to `predicted`, to be swept.
    bool Fast(const btRigidBody& body, const btTransform& predicted) const;

    PhysicsWorld::Impl* owner_;  // the world that owns this one, so it outlives it
    std::unique_ptr<IslandBatches> islandBatches_;
    bool islandsLeftOut_ = false;  // this step's islands were not worked out: everything slept
    bool backward_ = true;         // the last step moved the bodies last to first
    // An awake body of this phase and its box in sweepLeaves_ (-1: too slow to sweep).
    struct Moving {
        btRigidBody* body;
        int sweep;
    };
    std::vector<Moving> moving_;
    btAlignedObjectArray<btTransform> predicted_;  // where the step ends moving_[i]
    SweepLeaves sweepLeaves_;  // this phase's sweep boxes and the leaves they meet
};

// The solver that runs our joints in Bullet's passes, and the broadphase pair filter.
std::unique_ptr<btSequentialImpulseConstraintSolver> MakeJointSolver(PhysicsWorld::Impl& m);
std::unique_ptr<btOverlapFilterCallback> MakePairFilter(PhysicsWorld::Impl& m);
// The joint's primary axis and its secondary axis made orthogonal to it, both unit length, in
// the frame of the joint's own body (falls back to x, and to any perpendicular, when degenerate).
void JointAxes(const ConfigurableJoint& cj, btVector3& X, btVector3& Y);

} // namespace engine

#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/LayerMask.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class ConfigurableJoint;
class Rigidbody;
class Transform;
struct PhysicsBody;
struct PhysicsJoint;

// The engine module that owns the simulation (Bullet, single thread). It is created on first use
// by any physics component or query. Each engine physics step it: applies transform changes made
// by game code (teleports, kinematic moves, shape and layer changes), simulates one fixed step,
// writes poses back to transforms, breaks overloaded joints and sends the contact and trigger
// callbacks of the step. Interpolated bodies show a pose between the last two steps from just after
// the physics steps of a frame until the next frame begins; the physics pose stays authoritative.
class PhysicsWorld : public EngineModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The running engine's world, created on demand.
    static PhysicsWorld& Get();
    // The running engine's world, or null when there is none (or no engine).
    static PhysicsWorld* Find();

    int order() const override { return -100; }
    void OnBeginFrame() override;
    void OnPhysicsStep(float seconds) override;
    void OnAfterPhysicsSteps() override;

    // --- Settings (see Physics) ---
    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);
    bool queriesHitTriggers = true;
    float worldBoundsExtent = 100000.f;
    float maxLinearVelocity = 1000.f;
    int defaultSolverIterations = 6;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

    // --- Counters for tests and benchmarks ---
    int bodyCount() const;
    int colliderCount() const;
    int jointCount() const;
    std::int64_t stepCount() const { return steps_; }
    // Ray casts, sphere casts and overlap tests run so far.
    std::int64_t queryCount() const { return queries_; }
    // Candidates of the continuous-collision sweeps so far, and how many of them were left out
    // before the time-of-impact search because the swept body could not reach them in its step.
    std::int64_t sweepCandidates() const;
    std::int64_t sweepCandidatesPruned() const;
    // Switches that leaving out on (the default) or off; the results are the same either way.
    void SetSweepPruning(bool on);
    // Whether a collider whose filtering changed (ignores, layers, trigger) is refiltered in place
    // (the default) or taken out of Bullet's world and put back; the results are the same either way.
    void SetInPlaceRefilter(bool on);

    // Applies pending changes now (queries and steps call it).
    void Sync();

    // --- Queries (see Physics) ---
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers, RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                                       QueryTriggerInteraction triggers);
    // The same into the caller's list (cleared first; its capacity is reused). Returns the count.
    // Colliders on or below skipBelow are left out.
    int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                   QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits, const Transform* skipBelow = nullptr);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, LayerMask mask,
                    QueryTriggerInteraction triggers, RaycastHit* hit);
    std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                          LayerMask mask, QueryTriggerInteraction triggers);
    int SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits, const Transform* skipBelow = nullptr);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers);
    // The same into the caller's list (cleared first; its capacity is reused). Returns the count.
    int OverlapSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                      std::vector<Collider*>& out);

    // --- Component hooks (engine use) ---
    void AddRigidbody(Rigidbody& rb);
    void RemoveRigidbody(Rigidbody& rb);
    void RigidbodySettingsChanged(Rigidbody& rb);
    void RigidbodyMassChanged(Rigidbody& rb);
    // A body asked for another solver iteration count (read again before the next step).
    void RigidbodyIterationsChanged();
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void ColliderDestroyed(Collider& c);
    void AddJoint(ConfigurableJoint& j);
    void RemoveJoint(ConfigurableJoint& j);

    // --- Body state (Rigidbody forwards here) ---
    static Vector3 BodyVelocity(const PhysicsBody& b);
    void SetBodyVelocity(PhysicsBody& b, const Vector3& v);
    static Vector3 BodyAngularVelocity(const PhysicsBody& b);
    void SetBodyAngularVelocity(PhysicsBody& b, const Vector3& w);
    // Pose of the body's object (not of its centre of mass).
    static Vector3 BodyPosition(const PhysicsBody& b);
    static Quaternion BodyRotation(const PhysicsBody& b);
    // Both at once, from one pose.
    static void BodyPose(const PhysicsBody& b, Vector3& position, Quaternion& rotation);
    void TeleportBody(PhysicsBody& b, const Vector3& p, const Quaternion& r);
    void MoveKinematic(PhysicsBody& b, const Vector3& p, const Quaternion& r);
    void AddBodyForce(PhysicsBody& b, const Vector3& force, ForceMode mode);
    void AddBodyForceAtPosition(PhysicsBody& b, const Vector3& force, const Vector3& worldPoint, ForceMode mode);
    void AddBodyTorque(PhysicsBody& b, const Vector3& torque, ForceMode mode);
    Vector3 BodyCenterOfMass(PhysicsBody& b);  // object space
    Vector3 BodyInertia(PhysicsBody& b);
    // World box around the body's colliders.
    void BodyBounds(PhysicsBody& b, Vector3& min, Vector3& max);
    void SleepBody(PhysicsBody& b);
    void WakeBody(PhysicsBody& b);
    static bool IsBodySleeping(const PhysicsBody& b);
    // World box of one collider; false when it does not take part.
    bool ColliderBounds(const Collider& c, Vector3& min, Vector3& max);
    Rigidbody* ColliderBody(const Collider& c) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    Vector3 gravity_{0, -9.81f, 0};
    std::int64_t steps_ = 0;
    std::int64_t queries_ = 0;
};

} // namespace engine

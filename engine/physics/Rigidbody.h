#pragma once
#include <cmath>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CollisionDetectionMode.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidbodyConstraints.h"
#include "engine/physics/RigidbodyInterpolation.h"

namespace engine {

struct PhysicsBody;

// A simulated body. It gathers the colliders on its object and on descendants that have no
// Rigidbody of their own into one compound shape. Its pose is written to the object's transform
// after every physics step; setting the transform from code moves (teleports) the body.
// Setters refuse NaN, infinite and out-of-range values with a logged message.
class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody, Component)
public:
    Rigidbody();
    ~Rigidbody() override;

    // --- Settings ---
    float mass() const { return mass_; }
    void SetMass(float kg);  // > 0
    // Linear damping per second (0 = none).
    float drag() const { return drag_; }
    void SetDrag(float perSecond);  // >= 0
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float perSecond);  // >= 0
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    // Kinematic bodies follow their transform (or MovePosition) and push dynamic ones.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation value);
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
    void SetCollisionDetectionMode(CollisionDetectionMode value);
    // Solver passes for the contacts and joints of this body (1..255; the largest value of the bodies in the scene is used).
    int solverIterations() const { return solverIterations_; }
    void SetSolverIterations(int n);
    int solverVelocityIterations() const { return solverVelocityIterations_; }
    void SetSolverVelocityIterations(int n);  // kept for content; the solver has no separate velocity passes
    // Cap on the spin in rad/s (default 7).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radiansPerSecond);  // > 0
    // Kinetic energy per kg below which the body may fall asleep.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float value);  // >= 0
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints value);
    // Off: the body moves but touches nothing.
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool value);

    // Centre of mass in the object's space (unscaled metres); computed from the colliders unless set.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    // Back to the centre computed from the colliders.
    void ResetCenterOfMass();
    bool automaticCenterOfMass() const { return automaticCenterOfMass_; }
    void SetAutomaticCenterOfMass(bool value);
    Vector3 worldCenterOfMass() const;
    // Diagonal of the inertia tensor about the centre of mass, body axes (kg·m²).
    Vector3 inertiaTensor() const;

    // --- State ---
    // m/s in world space.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    // rad/s in world space.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    // The physics pose (the transform may show an interpolated one).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports the body (and its transform).
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& r);
    // Kinematic bodies: reach this pose at the end of the next step, pushing what is in the way.
    // Dynamic bodies: teleport.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& r);

    // --- Forces (ignored by kinematic bodies) ---
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    // A push away from explosionPosition, falling off linearly to zero at explosionRadius
    // (radius 0: full force at any distance), applied at the point of the body's bounds nearest
    // the explosion. upwardsModifier lowers the explosion centre by that many metres for the
    // direction, which lifts the body.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);
    // World velocity of a point moving with the body.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The world's record while taking part (engine use).
    PhysicsBody* physicsBody() const { return body_; }

private:
    friend class PhysicsWorld;
    bool CheckFinite(float v, const char* what) const;
    // True when v is finite; else logs the refusal (inline: forces pass it several times a step).
    bool CheckFinite(const Vector3& v, const char* what) const {
        return (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) || RefuseNonFinite(v, what);
    }
    bool RefuseNonFinite(const Vector3& v, const char* what) const;

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
    int solverIterations_ = 6;
    int solverVelocityIterations_ = 1;
    float maxAngularVelocity_ = 7;
    float sleepThreshold_ = 0.005f;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    bool detectCollisions_ = true;
    bool automaticCenterOfMass_ = true;
    Vector3 centerOfMass_{};
    Vector3 pendingVelocity_{};
    Vector3 pendingAngularVelocity_{};
    PhysicsBody* body_ = nullptr;
};

} // namespace engine

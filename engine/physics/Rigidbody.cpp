/*
 * Holds a body's settings and passes changes on to the physics world, which does the simulating.
 * OnEnable registers the component with the world and OnDisable takes it out; body_ is the world's
 * record and is null while the component takes no part. Setters check their input first, store it,
 * then notify the world if there is a record. State such as pose and velocity is read from the
 * record when there is one, otherwise from the transform or the pending fields. Forces need a
 * record and are dropped without one.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ENGINE_REGISTER(Rigidbody) {
    t.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass);
    t.Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag);
    t.Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag);
    t.Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity);
    t.Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic);
    t.Property("interpolation", &Rigidbody::interpolation, &Rigidbody::SetInterpolation);
    t.Property("collisionDetectionMode", &Rigidbody::collisionDetectionMode, &Rigidbody::SetCollisionDetectionMode);
    t.Property("solverIterations", &Rigidbody::solverIterations, &Rigidbody::SetSolverIterations);
    t.Property("solverVelocityIterations", &Rigidbody::solverVelocityIterations, &Rigidbody::SetSolverVelocityIterations);
    t.Property("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::SetMaxAngularVelocity);
    t.Property("sleepThreshold", &Rigidbody::sleepThreshold, &Rigidbody::SetSleepThreshold);
    t.Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints);
    t.Property("detectCollisions", &Rigidbody::detectCollisions, &Rigidbody::SetDetectCollisions);
    // Loading the centre first marks it as set; the flag after it restores the automatic mode.
    t.Property("centerOfMass", &Rigidbody::centerOfMass, &Rigidbody::SetCenterOfMass);
    t.Property("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass, &Rigidbody::SetAutomaticCenterOfMass);
}

Rigidbody::Rigidbody() = default;

// Covers a component destroyed while its record still exists. The world is looked up with Find and
// tested for null, since it may already be gone at teardown.
Rigidbody::~Rigidbody() {
    if (body_)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveRigidbody(*this);
}

bool Rigidbody::CheckFinite(float v, const char* what) const {
    if (std::isfinite(v)) return true;
    Log::Error("Rigidbody on \"", gameObject() ? gameObject()->name : std::string("?"), "\": refused a non-finite ", what);
    return false;
}

// Slow path of the vector check, reached once some component is known to be bad. The && chain
// stops at the first bad component, so one vector logs one error.
bool Rigidbody::RefuseNonFinite(const Vector3& v, const char* what) const {
    return CheckFinite(v.x, what) && CheckFinite(v.y, what) && CheckFinite(v.z, what);
}

namespace {
// Logs a finite value that breaks a range rule. The caller returns afterwards, so the old value
// stays in force.
void Refuse(const Rigidbody& rb, const char* what, float value, const char* rule) {
    Log::Error("Rigidbody on \"", rb.gameObject() ? rb.gameObject()->name : std::string("?"), "\": refused ", what, " ", value,
               " (", rule, ")");
}
} // namespace

void Rigidbody::SetMass(float kg) {
    // The finite test has to come first: NaN <= 0 is false, so a NaN would pass the range test
    // below.
    if (!CheckFinite(kg, "mass")) return;
    if (kg <= 0) {
        Refuse(*this, "mass", kg, "must be > 0");
        return;
    }
    mass_ = kg;
    // Mass has its own notification, apart from the one for drag, gravity and the other settings.
    if (body_) PhysicsWorld::Get().RigidbodyMassChanged(*this);
}

void Rigidbody::SetDrag(float v) {
    if (!CheckFinite(v, "drag")) return;
    if (v < 0) {
        Refuse(*this, "drag", v, "must be >= 0");
        return;
    }
    drag_ = v;
    if (body_) PhysicsWorld::Get().RigidbodySettingsChanged(*this);
}

void Rigidbody::SetAngularDrag(float v) {
    if (!CheckFinite(v, "angularDrag")) return;
    if (v < 0) {
        Refuse(*this, "angularDrag", v, "must be >= 0");
        return;
    }
    angularDrag_ = v;
    if (body_) PhysicsWorld::Get().RigidbodySettingsChanged(*this);
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    if (body_) PhysicsWorld::Get().RigidbodySettingsChanged(*this);
}

// An unchanged value returns early, so setting the same mode repeatedly costs the world nothing. A
// real change sends both notifications, settings before mass.
void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    if (body_) {
        PhysicsWorld::Get().RigidbodySettingsChanged(*this);
        PhysicsWorld::Get().RigidbodyMassChanged(*this);
    }
}

// Only stored; the world is not told, unlike with most other settings.
void Rigidbody::SetInterpolation(RigidbodyInterpolation value) { interpolation_ = value; }

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode value) {
    collisionDetectionMode_ = value;
    if (body_) PhysicsWorld::Get().RigidbodySettingsChanged(*this);
}

void Rigidbody::SetSolverIterations(int n) {
    if (n < 1 || n > 255) {
        Refuse(*this, "solverIterations", static_cast<float>(n), "must be 1..255");
        return;
    }
    solverIterations_ = n;
    // The call names no body because the solver uses the largest count in the scene, so one body's
    // change can alter the count for all.
    if (body_) PhysicsWorld::Get().RigidbodyIterationsChanged();
}

void Rigidbody::SetSolverVelocityIterations(int n) {
    if (n < 1 || n > 255) {
        Refuse(*this, "solverVelocityIterations", static_cast<float>(n), "must be 1..255");
        return;
    }
    solverVelocityIterations_ = n;
}

void Rigidbody::SetMaxAngularVelocity(float v) {
    if (!CheckFinite(v, "maxAngularVelocity")) return;
    // Zero is refused here, whereas drag and the sleep threshold accept it.
    if (v <= 0) {
        Refuse(*this, "maxAngularVelocity", v, "must be > 0");
        return;
    }
    maxAngularVelocity_ = v;
}

void Rigidbody::SetSleepThreshold(float v) {
    if (!CheckFinite(v, "sleepThreshold")) return;
    if (v < 0) {
        Refuse(*this, "sleepThreshold", v, "must be >= 0");
        return;
    }
    sleepThreshold_ = v;
    if (body_) PhysicsWorld::Get().RigidbodySettingsChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    constraints_ = value;
    if (body_) PhysicsWorld::Get().RigidbodySettingsChanged(*this);
}

void Rigidbody::SetDetectCollisions(bool value) {
    if (detectCollisions_ == value) return;
    detectCollisions_ = value;
    if (body_) PhysicsWorld::Get().RigidbodySettingsChanged(*this);
}

// The world's computed centre is used only in automatic mode with a record. Without a record even
// automatic mode returns the stored value, which is zero until someone sets it.
Vector3 Rigidbody::centerOfMass() const {
    if (!automaticCenterOfMass_ || !body_) return centerOfMass_;
    return PhysicsWorld::Get().BodyCenterOfMass(*body_);
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!CheckFinite(local, "centerOfMass")) return;
    centerOfMass_ = local;
    // Setting a centre by hand leaves automatic mode, otherwise the getter would go on returning
    // the computed one.
    automaticCenterOfMass_ = false;
    if (body_) PhysicsWorld::Get().RigidbodyMassChanged(*this);
}

void Rigidbody::ResetCenterOfMass() { SetAutomaticCenterOfMass(true); }

// The stored centre is left alone, so switching automatic mode off again brings back the last
// value set by hand.
void Rigidbody::SetAutomaticCenterOfMass(bool value) {
    if (automaticCenterOfMass_ == value) return;
    automaticCenterOfMass_ = value;
    if (body_) PhysicsWorld::Get().RigidbodyMassChanged(*this);
}

// Turns the local centre into world space by rotating it and adding the position; scale is not
// applied. With a record the physics pose is used instead of the transform, which may be
// interpolated.
Vector3 Rigidbody::worldCenterOfMass() const {
    const Vector3 local = centerOfMass();  // first: it may bring the body's shape up to date
    if (!body_) return transform()->position() + transform()->rotation() * local;
    Vector3 p;
    Quaternion q;
    PhysicsWorld::BodyPose(*body_, p, q);
    return p + q * local;
}

Vector3 Rigidbody::inertiaTensor() const {
    if (!body_) return Vector3::one() * (0.1f * mass_);
    return PhysicsWorld::Get().BodyInertia(*body_);
}

Vector3 Rigidbody::velocity() const { return body_ ? PhysicsWorld::BodyVelocity(*body_) : pendingVelocity_; }

// Without a record the velocity is kept in the pending field, where the getter finds it.
void Rigidbody::SetVelocity(const Vector3& v) {
    if (!CheckFinite(v, "velocity")) return;
    if (body_) PhysicsWorld::Get().SetBodyVelocity(*body_, v);
    else pendingVelocity_ = v;
}

Vector3 Rigidbody::angularVelocity() const {
    return body_ ? PhysicsWorld::BodyAngularVelocity(*body_) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!CheckFinite(w, "angularVelocity")) return;
    if (body_) PhysicsWorld::Get().SetBodyAngularVelocity(*body_, w);
    else pendingAngularVelocity_ = w;
}

Vector3 Rigidbody::position() const { return body_ ? PhysicsWorld::BodyPosition(*body_) : transform()->position(); }

Quaternion Rigidbody::rotation() const { return body_ ? PhysicsWorld::BodyRotation(*body_) : transform()->rotation(); }

void Rigidbody::SetPosition(const Vector3& p) {
    if (!CheckFinite(p, "position")) return;
    // Passes the current rotation along, because a teleport sets the whole pose; SetRotation does
    // the same with the position.
    if (body_) PhysicsWorld::Get().TeleportBody(*body_, p, rotation());
    else transform()->SetPosition(p);
}

void Rigidbody::SetRotation(const Quaternion& r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z) || !std::isfinite(r.w)) {
        // A NaN is passed on purpose, to get the standard error logged for a quaternion.
        CheckFinite(NAN, "rotation");
        return;
    }
    if (body_) PhysicsWorld::Get().TeleportBody(*body_, position(), r.normalized());
    else transform()->SetRotation(r.normalized());
}

// Like SetPosition, but with a record the move goes through MoveKinematic instead of a teleport.
// Without one the transform moves at once.
void Rigidbody::MovePosition(const Vector3& p) {
    if (!CheckFinite(p, "position")) return;
    if (body_) PhysicsWorld::Get().MoveKinematic(*body_, p, rotation());
    else transform()->SetPosition(p);
}

void Rigidbody::MoveRotation(const Quaternion& r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z) || !std::isfinite(r.w)) {
        CheckFinite(NAN, "rotation");
        return;
    }
    if (body_) PhysicsWorld::Get().MoveKinematic(*body_, position(), r.normalized());
    else transform()->SetRotation(r.normalized());
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!CheckFinite(force, "force")) return;
    if (body_) PhysicsWorld::Get().AddBodyForce(*body_, force, mode);
}

// Rotates the force from body axes to world axes by the physics rotation, then shares AddForce's
// path, which checks the rotated vector again.
void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    if (!CheckFinite(localForce, "force")) return;
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!CheckFinite(torque, "torque")) return;
    if (body_) PhysicsWorld::Get().AddBodyTorque(*body_, torque, mode);
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    if (!CheckFinite(localTorque, "torque")) return;
    AddTorque(rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!CheckFinite(force, "force") || !CheckFinite(worldPoint, "position")) return;
    if (body_) PhysicsWorld::Get().AddBodyForceAtPosition(*body_, force, worldPoint, mode);
}

// Pushes the body along the line from the explosion centre to the nearest point of its bounds.
// Strength depends on the distance to the true position; upwardsModifier changes the direction
// only.
void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (!CheckFinite(explosionForce, "explosion force") || !CheckFinite(explosionPosition, "explosion position") ||
        !CheckFinite(explosionRadius, "explosion radius") || !CheckFinite(upwardsModifier, "upwards modifier"))
        return;
    if (!body_ || explosionRadius < 0) return;
    PhysicsWorld& w = PhysicsWorld::Get();
    Vector3 lo, hi;
    w.BodyBounds(*body_, lo, hi);
    // Clamping the explosion position to the box gives the nearest point. An explosion inside the
    // box is its own nearest point, so the distance is 0 and the force is full.
    const Vector3 nearest = Vector3::Min(Vector3::Max(explosionPosition, lo), hi);
    const float distance = Vector3::Distance(nearest, explosionPosition);
    float scale = 1;
    if (explosionRadius > 0) {
        if (distance >= explosionRadius) return;
        // With radius 10 and distance 4 the scale is 0.6. The return above keeps it from reaching
        // zero or going negative, and radius 0 skips the division.
        scale = 1 - distance / explosionRadius;
    }
    const Vector3 centre = explosionPosition - Vector3::up() * upwardsModifier;
    Vector3 dir = nearest - centre;
    // An explosion inside the bounds with no upwards modifier leaves no direction, so the push
    // goes towards the centre of mass, or straight up if that coincides too. Normalizing a
    // near-zero vector would give no usable direction.
    if (dir.sqrMagnitude() < 1e-12f) dir = worldCenterOfMass() - centre;
    if (dir.sqrMagnitude() < 1e-12f) dir = Vector3::up();
    w.AddBodyForceAtPosition(*body_, dir.normalized() * (explosionForce * scale), nearest, mode);
}

// Adds the spin's share, angular velocity crossed with the offset from the centre of mass. A spin
// of (0, 2, 0) rad/s at offset (1, 0, 0) adds (0, 0, -2) m/s.
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
    return GetPointVelocity(transform()->TransformPoint(localPoint));
}

void Rigidbody::Sleep() {
    if (body_) PhysicsWorld::Get().SleepBody(*body_);
}

void Rigidbody::WakeUp() {
    if (body_) PhysicsWorld::Get().WakeBody(*body_);
}

// False without a record, so a disabled body does not count as asleep.
bool Rigidbody::IsSleeping() const { return body_ && PhysicsWorld::IsBodySleeping(*body_); }

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddRigidbody(*this); }

// Uses Find, as the destructor does, because disabling may happen after the world has gone.
void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveRigidbody(*this);
}

void Rigidbody::OnDestroy() {}

} // namespace engine

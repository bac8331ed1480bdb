/*
 * Works out one wheel's spin, tyre forces and skid flags, and poses its visuals. In a physics step
 * BeginTyreStep stores the ground speeds and the force limit, StepSpin then advances the spin one
 * or more times while adding up tyre forces, and EndTyreStep averages them and derives the slip
 * readings. The sub-steps share the values set at the start, so that order must be kept. Update
 * runs apart from this, turning the latest spin, steering and compression into the poses of the
 * visuals.
 */
#include "packages/vehicle/WheelController.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace vehicle {

ENGINE_REGISTER(WheelController) {
    t.Field("radius", &WheelController::radius);
    t.Field("width", &WheelController::width);
    t.Field("inertia", &WheelController::inertia);
    t.Field("springLength", &WheelController::springLength);
    t.Field("springStiffness", &WheelController::springStiffness);
    t.Field("damperStiffness", &WheelController::damperStiffness);
    t.Field("rollingResistance", &WheelController::rollingResistance);
    t.Field("useSphereCast", &WheelController::useSphereCast);
    // The mask travels as a 64-bit integer; writing it keeps the low 32 bits.
    t.Property(
        "groundDetectionMask", [](const WheelController& w) { return static_cast<long long>(w.groundDetectionMask.value); },
        [](WheelController& w, long long v) { w.groundDetectionMask.value = static_cast<std::uint32_t>(v); });
    t.Field("steerCoefficient", &WheelController::steerCoefficient);
    t.Field("powerCoefficient", &WheelController::powerCoefficient);
    t.Field("brakeCoefficient", &WheelController::brakeCoefficient);
    t.Field("handbrakeCoefficient", &WheelController::handbrakeCoefficient);
    t.Field("axle", &WheelController::axle);
    t.Field("tyre", &WheelController::tyre);
    t.Field("lateralSkidSpeed", &WheelController::lateralSkidSpeed);
    t.Field("longitudinalSkidSpeed", &WheelController::longitudinalSkidSpeed);
    t.Field("visual", &WheelController::visual);
    t.Field("nonRotatingVisual", &WheelController::nonRotatingVisual);
    t.Field("damage", &WheelController::damage);
    t.Field("motionVectors", &WheelController::motionVectors);
}

namespace {
// Below this ground speed slip is measured against it instead, so a standing wheel stays defined.
constexpr float kLowSpeed = 1.0f;

// Compares bit patterns, so a NaN matches itself and 0 differs from -0: a match means exactly the
// same input.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
} // namespace

engine::LayerMask WheelController::DefaultGroundMask() {
    engine::LayerMask mask = engine::LayerMask::Everything();
    for (const char* name : {"Ignore Raycast", "Sphere", "CarBody"}) {
        const int layer = engine::LayerMask::NameToLayer(name);
        // A negative index is a name with no layer; shifting by it would be undefined.
        if (layer >= 0) mask.value &= ~(1u << layer);
    }
    return mask;
}

// 60 / 2π is 30 / π: 10 rad/s is about 95.5 rpm.
float WheelController::Rpm() const { return angularVelocity * 30.0f / Mathf::PI; }

// Damage 0.5 leaves 0.8 of the grip. The clamp is repeated here because the public field can be
// written without SetDamage.
float WheelController::DamageGripFactor() const { return 1.0f - 0.4f * std::clamp(damage, 0.0f, 1.0f); }

void WheelController::SetDamage(float value) {
    if (!std::isfinite(value)) {
        engine::Log::Warning("WheelController: damage must be a finite number");
        return;
    }
    damage = std::clamp(value, 0.0f, 1.0f);
}

void WheelController::BeginTyreStep(float forwardSpeed, float sideSpeed, float normalLoad, float groundFriction) {
    RefreshShape();
    vx_ = std::isfinite(forwardSpeed) ? forwardSpeed : 0.0f;
    vy_ = std::isfinite(sideSpeed) ? sideSpeed : 0.0f;
    load = std::isfinite(normalLoad) ? std::max(normalLoad, 0.0f) : 0.0f;
    // Damage lowers the force limit itself, so PeakForce and both tyre axes feel it.
    maxForce_ = load * std::max(groundFriction, 0.0f) * DamageGripFactor();
    slipSpeed_ = std::max(std::fabs(vx_), kLowSpeed);
    // Sideways slip as a multiple of its peak: 2 m/s sideways at 20 m/s forward is 0.1, which with
    // a peakY of 0.1 gives 1.
    sideSlip_ = vy_ / slipSpeed_ / shape_.peakY;
    // TyreForceX reads the force limit, slip speed and sideways slip, so this has to follow them.
    restForceX_ = TyreForceX(0.0f);
    sumFx_ = sumFy_ = 0;
    subSteps_ = 0;
    // The remembered sub-step belongs to the last step's speeds and load, which its match test
    // does not compare.
    repeat_.valid = false;
}

void WheelController::RefreshShape() {
    const float of[3] = {tyre.peakSlip, tyre.peakSlipAngle, tyre.slidingFriction};
    // The flag is needed because shapeOf_ starts as zeros, which a tyre's numbers could match
    // before any shape was made.
    if (shapeKnown_ && SameBits(of[0], shapeOf_[0]) && SameBits(of[1], shapeOf_[1]) && SameBits(of[2], shapeOf_[2]))
        return;
    shape_ = tyre.MakeShape();
    std::copy(of, of + 3, shapeOf_);
    shapeKnown_ = true;
}

float WheelController::PeakForce() const { return maxForce_ * std::max(tyre.forwardGrip, 0.0f); }

float WheelController::TyreForceX(float spin) const {
    if (maxForce_ <= 0) return 0;
    // Slip is tread speed minus ground speed over the slip speed: 70 rad/s at radius 0.31 is 21.7
    // m/s, so at 20 m/s forward it is 0.085.
    return tyre.Longitudinal(shape_, (spin * radius - vx_) / slipSpeed_, sideSlip_, maxForce_);
}

void WheelController::StepSpin(float h, float drive) {
    const float I = std::max(inertia, 0.05f);
    const float r = std::max(radius, 0.05f);
    driveTorque = drive;
    // Brake and rolling resistance are friction: they stop the wheel but never turn it back.
    const float friction = std::max(brakeTorque, 0.0f) + rollingResistance * load * r;
    const float w0 = angularVelocity;
    // Within a step a sub-step that starts from the spin the last one started from, with the same
    // drive, ends where that one ended (a wheel at rest or rolling steadily): no solve needed.
    if (repeat_.valid && SameBits(repeat_.h, h) && SameBits(repeat_.drive, drive) && SameBits(repeat_.from, w0) &&
        SameBits(repeat_.friction, friction)) {
        angularVelocity = repeat_.to;
        reactionTorque_ = r * repeat_.fx;
        sumFx_ += repeat_.fx;
        sumFy_ += repeat_.fy;
        ++subSteps_;
        return;
    }
    // Implicit step: find the spin w at the end of the sub-step where
    //   I (w - w0) / h = drive - r Fx(w) - friction sign(w).
    auto g = [&](float w) { return I * (w - w0) / h - drive + r * TyreForceX(w); };
    // g(0), with the tyre force of a wheel that does not turn known for the whole step.
    const float gz = I * (0.0f - w0) / h - drive + r * restForceX_;
    float w = 0;
    // Friction holds the wheel at 0 unless the other torques exceed it. With I 1.1, w0 1, h 0.001
    // and no drive or tyre force, gz is -1100: a friction of 2400 locks the wheel within the
    // sub-step, while 500 leaves it turning at about 0.55 rad/s.
    if (std::fabs(gz) > friction) {
        const float dir = gz < 0 ? 1.0f : -1.0f;  // the side of zero the solution lies on
        float lo = 0;
        const float grip = maxForce_ * std::max(1.0f, std::fabs(tyre.forwardGrip)) * 1.1f;
        // The farthest spin that momentum, drive and tyre force could reach together, with 1 rad/s
        // to spare. Friction is left out as it only pulls the solution towards zero.
        float hi = dir * (std::fabs(w0) + h * (std::fabs(drive) + r * grip) / I + 1.0f);
        // Bisection: g is not monotonic past the tyre's peak, but this bracket always holds a root.
        for (int i = 0; i < 24; ++i) {
            const float mid = 0.5f * (lo + hi);
            const float val = g(mid) + dir * friction;
            // Keeps at lo the sign the balance has at zero, negative when dir is positive and the
            // reverse otherwise, so a root stays between lo and hi. After 24 halvings a bracket of
            // 100 rad/s is down to about 0.000006.
            if ((val < 0) == (dir > 0)) lo = mid;
            else hi = mid;
        }
        w = 0.5f * (lo + hi);
    }
    angularVelocity = w;
    float fx = 0, fy = 0;
    if (maxForce_ > 0) {
        const float v = std::max(std::fabs(vx_), kLowSpeed);
        // Evaluate is given the plain sideways slip, whereas Longitudinal takes it already divided
        // by peakY.
        const auto f = tyre.Evaluate(shape_, (w * r - vx_) / v, vy_ / v, maxForce_);
        fx = f.longitudinal;
        fy = f.lateral;
    }
    repeat_ = {true, h, drive, w0, friction, w, fx, fy};
    reactionTorque_ = r * fx;
    sumFx_ += fx;
    sumFy_ += fy;
    ++subSteps_;
}

void WheelController::EndTyreStep(float& forwardForce, float& sideForce) {
    // With no sub-steps the sums are 0, and the floor of 1 makes the forces 0 instead of dividing
    // by zero.
    const float n = static_cast<float>(std::max(subSteps_, 1));
    forwardForce = sumFx_ / n;
    sideForce = sumFy_ / n;
    const float v = std::max(std::fabs(vx_), kLowSpeed);
    // Slip is read from the spin after the last sub-step, not averaged as the forces are.
    forwardSlipSpeed = angularVelocity * radius - vx_;
    sideSlipSpeed = vy_;
    slipRatio = forwardSlipSpeed / v;
    // The floor here is far lower than for the slip ratio, so a wheel sliding sideways at 0.5 m/s
    // with no forward speed reads almost 90 degrees.
    slipAngle = std::atan2(vy_, std::max(std::fabs(vx_), 1e-3f)) * Mathf::Rad2Deg;
    RefreshShape();
    const TyreFriction::Shape& shape = shape_;
    const bool grip = load > 0;
    // Both tests must pass: the speed keeps slow creeping from counting, and the slip keeps a fast
    // car's small drift from counting. At the default 1.2 m/s, 1.5 m/s sideways at 30 m/s passes
    // the first, but its slip of 0.05 must also exceed peakY.
    isSkiddingLaterally = grip && std::fabs(vy_) > lateralSkidSpeed && std::fabs(vy_ / v) > shape.peakY;
    isSkiddingLongitudinally =
        grip && std::fabs(forwardSlipSpeed) > longitudinalSkidSpeed && std::fabs(slipRatio) > shape.peakX * 1.5f;
}

void WheelController::OnDisable() {
    // A wheel that is switched off touches nothing and pushes nothing.
    isGrounded = isSkiddingLaterally = isSkiddingLongitudinally = false;
    // The spin and the slip readings are left as they were.
    load = compression = driveTorque = brakeTorque = 0;
    longitudinalForce = lateralForce = suspensionForce = Vector3::zero();
}

void WheelController::Update() {
    const float dt = engine::Time::deltaTime();
    spinAngle = Mathf::Repeat(spinAngle + angularVelocity * dt * Mathf::Rad2Deg, 360.0f);
    engine::Transform* t = transform();
    // The wheel hangs by what is left of the spring: 0.22 long and pushed in 0.05 puts the centre
    // 0.17 below the object.
    const Vector3 centre = t->TransformPoint(Vector3(0, -(springLength - compression), 0));
    const Quaternion steer = t->rotation() * Quaternion::AngleAxis(steerAngle, Vector3::up());
    if (engine::SceneObject* v = visual.get()) {
        Quaternion spin = Quaternion::AngleAxis(spinAngle, Vector3::right());
        // A damaged wheel wobbles on its hub.
        if (damage > 0) {
            const float wobble = 6.0f * damage * std::sin(spinAngle * Mathf::Deg2Rad);
            // Multiplied on the left, the tilt comes after the spin and moves the axle itself. It
            // swings once per turn, up to 6 degrees either way at full damage.
            spin = Quaternion::AngleAxis(wobble, Vector3::forward()) * spin;
        }
        Place(*v->transform(), centre, steer * spin, visualPlaced_);
    }
    if (engine::SceneObject* nv = nonRotatingVisual.get()) Place(*nv->transform(), centre, steer, nonRotatingPlaced_);
}

void WheelController::Place(engine::Transform& t, const Vector3& p, const Quaternion& r, Placed& last) {
    const bool same = last.changeCount == t.changeCount() && last.position == p && last.rotation.x == r.x &&
                      last.rotation.y == r.y && last.rotation.z == r.z && last.rotation.w == r.w;
    if (same) return;
    t.SetPositionAndRotation(p, r);
    // The count is read after the write, so that the write itself is not taken for an outside
    // change next time.
    last = {p, r, t.changeCount()};
}

} // namespace vehicle

#include "packages/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetCodec.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/VehicleSimulation.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace vehicle {

ENGINE_REGISTER(VehicleController) {
    t.Field("transmissionType", &VehicleController::transmissionType);
    t.Field("soundMixer", &VehicleController::soundMixer);
    t.Field("vehicleRigidbody", &VehicleController::vehicleRigidbody);
    t.Field("wheels", &VehicleController::wheels);
    t.Field("powertrain", &VehicleController::powertrain);
    t.Field("steering", &VehicleController::steering);
    t.Field("brakes", &VehicleController::brakes);
    t.Field("input", &VehicleController::input);
    t.Field("lightsManager", &VehicleController::lightsManager);
    t.Field("engineSound", &VehicleController::engineSound);
    t.Field("flipOverModule", &VehicleController::flipOverModule);
    t.Field("aerodynamicDrag", &VehicleController::aerodynamicDrag);
    t.Field("airDensity", &VehicleController::airDensity);
    t.Field("substeps", &VehicleController::substeps);
    t.Field("tractionControl", &VehicleController::tractionControl);
    t.Field("replaceBodyDrag", &VehicleController::replaceBodyDrag);
    t.Field("carriedWeight", &VehicleController::carriedWeight);
}

namespace {
engine::Ref<VehicleController>& ActiveRef() {
    static engine::Ref<VehicleController> active;
    return active;
}
// Enabled controllers, oldest first: when the active one is switched off, the newest other takes over.
std::vector<engine::Ref<VehicleController>>& Enabled() {
    static std::vector<engine::Ref<VehicleController>> enabled;
    return enabled;
}
void Forget(VehicleController* c) {
    auto& e = Enabled();
    e.erase(std::remove_if(e.begin(), e.end(), [c](const auto& r) { return !r || r.get() == c; }), e.end());
}
// Contact speed below which a tyre holds the car like static friction instead of sliding.
constexpr float kHoldSpeed = 0.6f;
// Share of a contact's speed a tyre may take away in one step (all of it at once would overshoot
// and flip sign every step).
constexpr float kStopGain = 0.5f;
// How long a car nobody drives must stand still before it sleeps parked (s).
constexpr float kParkDelay = 2.0f;
// Speed (m/s) and spin (rad/s) below which a body counts as standing still.
constexpr float kRestSpeed = 0.02f;
constexpr float kRestSpin = 0.02f;
// Wheel spin below which a wheel counts as standing (rad/s).
constexpr float kStandingSpin = 0.5f;
} // namespace

VehicleController* VehicleController::Active() { return ActiveRef().get(); }

void VehicleController::SetActive(VehicleController* controller) {
    if (ActiveRef().get() == controller) return;
    ActiveRef() = controller;
    onActiveVehicleChanged.Invoke(controller);
}

void VehicleController::Awake() {
    FindParts();
    if (!vehicleRigidbody) engine::Log::Warning("VehicleController on \"", gameObject()->name, "\" has no Rigidbody; it cannot drive");
    if (powertrain.engine.runOnStart) powertrain.engine.StartImmediately();
    VehicleSimulation::Get().Add(*this);
}

void VehicleController::FindParts() {
    if (!vehicleRigidbody) vehicleRigidbody = GetComponent<engine::Rigidbody>();
    wheels.erase(std::remove_if(wheels.begin(), wheels.end(), [](const auto& w) { return !w; }), wheels.end());
    if (wheels.empty())
        for (WheelController* w : gameObject()->GetComponentsInChildren<WheelController>(true)) wheels.emplace_back(w);
}

void VehicleController::OnEnable() {
    Forget(this);
    Enabled().emplace_back(this);
    SetActive(this);
}

void VehicleController::OnDisable() {
    Forget(this);
    if (Active() == this) {
        VehicleController* next = nullptr;
        for (const auto& r : Enabled())
            if (r && r->isActiveAndEnabled()) next = r.get();
        SetActive(next);
    }
}

void VehicleController::OnDestroy() {
    SetPartsPaused(false);
    OnDisable();
    if (engine::Engine::HasCurrent()) VehicleSimulation::Get().Remove(*this);
}

void VehicleController::Start() {
    // The engine's sound goes through the car's own mixer ("Engine" group, else its master).
    std::shared_ptr<engine::AudioMixerGroup> group;
    if (soundMixer) group = soundMixer->FindGroup("Engine") ? soundMixer->FindGroup("Engine") : soundMixer->master();
    engineSound.Attach(*gameObject(), group);
}

void VehicleController::Update() {
    input.ReadProviders();
    engineSound.Apply();
}

// --- Queries ---

engine::Vector3 VehicleController::Velocity() const {
    const engine::Rigidbody* rb = vehicleRigidbody.get();
    return rb ? rb->velocity() : Vector3::zero();
}

engine::Vector3 VehicleController::LocalVelocity() const { return transform()->InverseTransformDirection(Velocity()); }

float VehicleController::Speed() const { return Velocity().magnitude(); }

float VehicleController::SpeedSigned() const { return Vector3::Dot(Velocity(), transform()->forward()); }

std::vector<WheelController*> VehicleController::ActiveWheels() const {
    std::vector<WheelController*> out;
    CollectActiveWheels(out);
    return out;
}

void VehicleController::CollectActiveWheels(std::vector<WheelController*>& out) const {
    out.clear();
    for (const auto& r : wheels)
        if (WheelController* w = r.get(); w && w->isActiveAndEnabled()) out.push_back(w);
}

int VehicleController::GroundedWheelCount() const {
    int n = 0;
    for (const auto& r : wheels)
        if (WheelController* w = r.get(); w && w->isActiveAndEnabled() && w->isGrounded) ++n;
    return n;
}

bool VehicleController::IsGrounded() const { return GroundedWheelCount() > 0; }

// --- Simulation ---

void VehicleController::ApplyDriverRequests() {
    InputStates& s = input.states;
    Transmission& gearbox = powertrain.transmission;
    if (s.shiftInto != InputStates::kNoGear) gearbox.ShiftInto(s.shiftInto);
    if (transmissionType == TransmissionType::Manual) {
        if (s.shiftUp) gearbox.ShiftUp();
        if (s.shiftDown) gearbox.ShiftDown();
    }
    if (s.engineStartStop) {
        if (powertrain.engine.isRunning) powertrain.engine.StopEngine();
        else powertrain.engine.StartEngine();
    }
    if (s.lowBeamLights) lightsManager.ToggleLowBeams();
    if (s.highBeamLights) lightsManager.ToggleHighBeams();
    if (s.leftBlinker) lightsManager.ToggleLeftBlinker();
    if (s.rightBlinker) lightsManager.ToggleRightBlinker();
    if (s.hazardLights) lightsManager.ToggleHazardLights();
    s.shiftUp = s.shiftDown = s.engineStartStop = false;
    s.lowBeamLights = s.highBeamLights = s.leftBlinker = s.rightBlinker = s.hazardLights = false;
    s.shiftInto = InputStates::kNoGear;
}

void VehicleController::Simulate(float dt) {
    engine::Rigidbody* rb = vehicleRigidbody.get();
    if (!rb || dt <= 0) return;
    const Vector3 gravity = engine::Physics::gravity();
    Transmission& gearbox = powertrain.transmission;

    // A switched-off car is parked: no driver, handbrake on.
    const bool driven = isActiveAndEnabled();
    float rawThrottle = 0, rawBrake = 0, steer = 0, clutch = 0;
    handbrake_ = 1;
    if (driven) {
        ApplyDriverRequests();
        rawThrottle = input.states.throttle;
        rawBrake = input.states.brakes;
        steer = input.states.steering;
        clutch = input.states.clutch;
        handbrake_ = input.states.handbrake;
    }
    // The automatic in reverse: the brake pedal drives backwards and the throttle brakes.
    reversing_ = gearbox.gear < 0;
    const bool swap = transmissionType == TransmissionType::Automatic && reversing_;
    throttle_ = swap ? rawBrake : rawThrottle;
    brake_ = swap ? rawThrottle : rawBrake;
    if (rawThrottle <= 0.01f && rawBrake <= 0.01f && brakes.brakeOffThrottle > 0)
        brake_ = std::max(brake_, std::min(brakes.brakeOffThrottle, 1.0f));

    // Parked and asleep: nothing to simulate until something wakes the car.
    const bool noDriver = rawThrottle == 0 && rawBrake == 0 && steer == 0 && clutch == 0;
    if (asleep_) {
        if (noDriver && handbrake_ == asleepHandbrake_ && rb->IsSleeping() && !WheelsChanged() && !GroundMoved()) {
            ++asleepSteps_;
            lightsManager.Update(dt, false, gearbox.gear < 0);
            engineSound.Update(dt, powertrain.engine.rpm, powertrain.engine.load, powertrain.engine.isRunning);
            return;
        }
        WakeAll();
    }

    const float forwardSpeed = SpeedSigned();
    // Slip angle of the body when rolling forward at a fair speed (not when reversing or parking).
    const Vector3 local = LocalVelocity();
    const float slipAngle = local.z > 3 ? std::atan2(local.x, local.z) * Mathf::Rad2Deg : 0.0f;
    const float angle = steering.Update(steer, forwardSpeed, dt, slipAngle);

    CollectActiveWheels(stepWheels_);
    contacts_.assign(stepWheels_.size(), Contact{});
    brakes.absActive = false;
    for (std::size_t i = 0; i < stepWheels_.size(); ++i) {
        WheelController& w = *stepWheels_[i];
        w.steerAngle = angle * w.steerCoefficient;
        SimulateWheel(i, dt);
    }

    // Traction control: no more torque at the driven wheels than their tyres hold at the grip
    // peak in the present gear, and less while one already spins so that it can grip again.
    float engineThrottle = throttle_;
    float wheelLimit = -1;
    tractionControlActive = false;
    const float ratio = std::fabs(gearbox.TotalRatio()) * gearbox.Efficiency();
    if (tractionControl && ratio > 0 && throttle_ > 0) {
        float power = 0;
        for (WheelController* w : stepWheels_) power += std::max(w->powerCoefficient, 0.0f);
        for (WheelController* w : stepWheels_) {
            if (w->powerCoefficient <= 0 || !w->isGrounded) continue;
            const float share = w->powerCoefficient / power;
            const bool spinning = w->slipRatio > 1.5f * w->tyre.peakSlip;
            const float t = std::max(w->radius, 0.05f) * w->PeakForce() * (spinning ? 0.7f : 1.0f) / share;
            wheelLimit = wheelLimit < 0 ? t : std::min(wheelLimit, t);
        }
        const float available = powertrain.engine.CurveTorque(powertrain.engine.rpm) * powertrain.engine.PowerFactor();
        if (wheelLimit >= 0 && available > 1) {
            const float cap = std::clamp(wheelLimit / ratio / available, 0.0f, 1.0f);
            if (throttle_ > cap) {
                engineThrottle = cap;
                tractionControlActive = true;
            }
        }
    }

    powertrain.Simulate(dt, substeps, {engineThrottle, clutch, wheelLimit}, stepWheels_);

    // Tyre forces: each wheel's own, then, when the car is nearly still, a hold like static friction
    // shared by load: sideways by every wheel, along the slope by the braked wheels.
    const std::size_t n = stepWheels_.size();
    forces_.assign(n, {});
    auto held = [](const WheelController& w) { return w.angularVelocity == 0 && w.brakeTorque > 0; };
    bool still = true;
    float groundLoad = 0, heldLoad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        WheelController& w = *stepWheels_[i];
        stepWheels_[i]->EndTyreStep(forces_[i].x, forces_[i].y);
        if (!w.isGrounded || w.load <= 0) continue;
        still &= std::fabs(contacts_[i].vx) < kHoldSpeed && std::fabs(contacts_[i].vy) < kHoldSpeed;
        groundLoad += w.load;
        if (held(w)) heldLoad += w.load;
    }
    for (std::size_t i = 0; i < n; ++i) {
        WheelController& w = *stepWheels_[i];
        Contact& c = contacts_[i];
        if (!w.isGrounded || w.load <= 0) continue;
        if (still) {
            const float grip = w.load * w.DamageGripFactor();
            const float gx = Vector3::Dot(gravity, c.forward), gy = Vector3::Dot(gravity, c.right);
            const float side = grip * std::max(w.tyre.sideGrip, 0.0f);
            const float share = w.load / groundLoad;
            const float mass = rb->mass() * share;
            const float reacting = PointMass(c.point, c.right) * share;
            forces_[i].y = std::clamp(-(reacting * kStopGain * c.vy / dt + mass * gy), -side, side);
            if (held(w)) {
                const float hold = std::min(grip * std::max(w.tyre.forwardGrip, 0.0f), w.brakeTorque / std::max(w.radius, 0.05f));
                const float heldShare = w.load / heldLoad;
                const float reactingX = PointMass(c.point, c.forward) * heldShare;
                forces_[i].x = std::clamp(-(reactingX * kStopGain * c.vx / dt + rb->mass() * heldShare * gx), -hold, hold);
            }
        }
        ApplyTyreForce(i, forces_[i].x, forces_[i].y, dt, w.load / groundLoad, still && held(w), still);
    }

    // Air resistance at the centre of mass.
    const Vector3 v = rb->velocity();
    const float drag = 0.5f * std::max(airDensity, 0.0f) * std::max(aerodynamicDrag, 0.0f) * v.magnitude();
    if (drag > 0) rb->AddForce(v * -drag);
    if (carriedAge_-- <= 0) {
        carried_.clear();
        gameObject()->GetComponentsInChildren(bodyScratch_);
        for (engine::Rigidbody* b : bodyScratch_)
            if (b != rb) carried_.emplace_back(b);
        carriedAge_ = 50;
    }
    const Vector3 g = gravity.sqrMagnitude() > 1e-6f ? gravity.normalized() : Vector3::down();
    const Vector3 along = v - g * Vector3::Dot(v, g);
    const bool grounded = IsGrounded();
    // Give back what the bodies' damping takes from the car's motion along the ground.
    if (replaceBodyDrag && grounded && rb->drag() > 0) rb->AddForce(along * (rb->mass() * rb->drag()));
    for (const auto& ref : carried_) {
        engine::Rigidbody* b = ref.get();
        if (!b || b->isKinematic()) continue;
        if (replaceBodyDrag && grounded && b->drag() > 0) b->AddForce(along * (b->mass() * b->drag()));
        // Parts that float on their joints (no gravity of their own) still weigh on the car.
        if (carriedWeight && !b->useGravity()) rb->AddForceAtPosition(gravity * b->mass(), b->worldCenterOfMass());
    }

    simulated_ = true;
    Transmission::Drive drive;
    drive.wheelRpm = powertrain.DrivenWheelRpm();
    drive.forwardSpeed = forwardSpeed;
    drive.throttleInput = rawThrottle;
    drive.brakeInput = rawBrake;
    drive.type = transmissionType;
    gearbox.Update(dt, drive);

    lightsManager.Update(dt, driven && brake_ > 0.05f, gearbox.gear < 0);
    engineSound.Update(dt, powertrain.engine.rpm, powertrain.engine.load, powertrain.engine.isRunning);
    const float tilt = std::acos(std::clamp(transform()->up().y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    flipOverModule.Update(dt, tilt, Speed(), IsGrounded());

    restTime_ = noDriver && AtRest() ? restTime_ + dt : 0.0f;
    if (restTime_ >= kParkDelay) FallAsleep();
}

bool VehicleController::AtRest() const {
    // Stiller than the physics world's own sleep test: a car still rocking on its springs at a few
    // centimetres a second would be frozen mid-rock.
    auto still = [](const engine::Rigidbody& b) {
        return b.velocity().sqrMagnitude() < kRestSpeed * kRestSpeed && b.angularVelocity().sqrMagnitude() < kRestSpin * kRestSpin;
    };
    const engine::Rigidbody* rb = vehicleRigidbody.get();
    if (!rb || rb->isKinematic() || !still(*rb)) return false;
    for (const WheelController* w : stepWheels_)
        if (std::fabs(w->angularVelocity) > kStandingSpin) return false;
    for (const auto& ref : carried_)
        if (const engine::Rigidbody* b = ref.get(); b && !b->isKinematic() && !still(*b)) return false;
    return true;
}

bool VehicleController::WheelsChanged() const {
    std::size_t i = 0;
    for (const auto& r : wheels) {
        WheelController* w = r.get();
        if (!w || !w->isActiveAndEnabled()) continue;
        if (i >= stepWheels_.size() || stepWheels_[i] != w) return true;
        ++i;
    }
    return i != stepWheels_.size();
}

bool VehicleController::GroundMoved() const {
    for (const GroundMark& g : groundMarks_) {
        const engine::Collider* col = g.collider.get();
        if (!col) return true;
        if (const engine::Rigidbody* body = col->attachedRigidbody(); body && !body->isKinematic()) {
            if (!body->IsSleeping()) return true;
        } else if (col->transform()->changeCount() != g.transformCount) {
            return true;
        }
    }
    return false;
}

void VehicleController::FallAsleep() {
    asleep_ = true;
    asleepSteps_ = 0;
    asleepHandbrake_ = handbrake_;
    restTime_ = 0;
    groundMarks_.clear();
    for (std::size_t i = 0; i < stepWheels_.size() && i < contacts_.size(); ++i) {
        if (!stepWheels_[i]->isGrounded) continue;
        if (engine::Collider* col = contacts_[i].groundCollider.get())
            groundMarks_.push_back({engine::Ref<engine::Collider>(col), col->transform()->changeCount()});
    }
    for (WheelController* w : stepWheels_) w->angularVelocity = 0;
    vehicleRigidbody->Sleep();
    for (const auto& ref : carried_)
        if (engine::Rigidbody* b = ref.get(); b && !b->isKinematic()) b->Sleep();
}

void VehicleController::WakeAll() {
    asleep_ = false;
    restTime_ = 0;
    if (engine::Rigidbody* rb = vehicleRigidbody.get()) rb->WakeUp();
    for (const auto& ref : carried_)
        if (engine::Rigidbody* b = ref.get(); b && !b->isKinematic()) b->WakeUp();
}

void VehicleController::PauseWhileParked(engine::Component* part) {
    if (!part) return;
    for (const auto& r : restingParts_)
        if (r.get() == part) return;
    restingParts_.emplace_back(part);
}

void VehicleController::KeepRunningWhileParked(engine::Component* part) {
    if (!part) return;
    for (std::size_t i = 0; i < restingParts_.size(); ++i) {
        if (restingParts_[i].get() != part) continue;
        part->PauseUpdates(false);
        restingParts_.erase(restingParts_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void VehicleController::RefreshRestingParts(bool mayPause) {
    if (!partsPaused_ && (!mayPause || restingParts_.empty())) return;
    // One full step and frame asleep first: the parts' readings then hold the settled state
    // (the bodies were stopped when the car fell asleep, after that step's FixedUpdate).
    const engine::Rigidbody* rb = vehicleRigidbody.get();
    bool quiet = pauseRestingParts && asleep_ && asleepSteps_ >= 1 && rb && rb->IsSleeping() &&
                 !(partsBusy && partsBusy());
    if (quiet && partsPaused_) quiet = rb->transform()->changeCount() == pausedBodyCount_;
    if (quiet != partsPaused_) SetPartsPaused(quiet);
}

void VehicleController::SetPartsPaused(bool paused) {
    if (paused == partsPaused_) return;
    partsPaused_ = paused;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < restingParts_.size(); ++i) {
        engine::Component* part = restingParts_[i].get();
        if (!part) continue;  // gone: dropped from the list
        // A part that left the car (torn off, say) runs on its own from now on.
        if (paused && !part->transform()->IsChildOf(*transform())) {
            part->PauseUpdates(false);
            continue;
        }
        part->PauseUpdates(paused);
        restingParts_[keep++] = restingParts_[i];
    }
    restingParts_.resize(keep);
    if (paused) pausedBodyCount_ = vehicleRigidbody->transform()->changeCount();
}

float VehicleController::PointMass(const Vector3& point, const Vector3& direction) const {
    const engine::Rigidbody* rb = vehicleRigidbody.get();
    const Vector3 arm = Vector3::Cross(point - rb->worldCenterOfMass(), direction);
    const Vector3 local = Quaternion::Inverse(rb->rotation()) * arm;
    const Vector3 inertia = rb->inertiaTensor();
    float k = 1.0f / std::max(rb->mass(), 1e-3f);
    k += local.x * local.x / std::max(inertia.x, 1e-3f) + local.y * local.y / std::max(inertia.y, 1e-3f) +
         local.z * local.z / std::max(inertia.z, 1e-3f);
    return 1.0f / k;
}

void VehicleController::SimulateWheel(std::size_t index, float dt) {
    engine::Rigidbody* rb = vehicleRigidbody.get();
    WheelController& w = *stepWheels_[index];
    Contact& c = contacts_[index];
    engine::Transform* t = w.transform();
    const Vector3 up = t->up();
    const Vector3 origin = t->position();
    const float radius = std::max(w.radius, 0.05f);
    const float travel = std::max(w.springLength, 0.01f);
    const float reach = travel + radius;
    engine::Transform* self = transform();

    // The nearest ground along the suspension, ignoring the car's own colliders (the casts leave
    // out those below the car; one on the car's body elsewhere is dropped here).
    bool found = false;
    engine::RaycastHit ground;
    float distance = 0;
    if (w.useSphereCast)
        engine::Physics::SphereCastNonAlloc(origin + up * radius, radius, -up, hits_, travel + radius, w.groundDetectionMask,
                                            engine::QueryTriggerInteraction::Ignore, self);
    else
        engine::Physics::RaycastNonAlloc(origin, -up, hits_, reach, w.groundDetectionMask, engine::QueryTriggerInteraction::Ignore,
                                         self);
    for (const engine::RaycastHit& h : hits_) {
        engine::Collider* col = h.collider.get();
        if (!col) continue;
        if (col->transform()->IsChildOf(*self) || col->attachedRigidbody() == rb) continue;
        if (!found || h.distance < distance) {
            found = true;
            distance = h.distance;
            ground = h;
        }
    }

    if (!found) {
        w.isGrounded = false;
        w.compression = 0;
        w.suspensionForce = Vector3::zero();
        w.BeginTyreStep(0, 0, 0, 0);
        w.brakeTorque = (brake_ * brakes.maxTorque * w.brakeCoefficient) + handbrake_ * brakes.handbrakeTorque * w.handbrakeCoefficient;
        return;
    }

    // The sphere starts one radius above the anchor, so both casts measure the same way.
    const float raw = reach - distance;
    const float compressionNow = std::clamp(raw, 0.0f, travel);
    // The first step finds the spring as it is; it has not been moving.
    if (!simulated_) w.compression = compressionNow;
    const float speed = (compressionNow - w.compression) / dt;
    float force = w.springStiffness * compressionNow + w.damperStiffness * speed;
    // Past full travel the bump stop takes over.
    if (raw > travel) force += w.springStiffness * 4.0f * (raw - travel);
    force = std::max(force, 0.0f);
    w.compression = compressionNow;
    w.isGrounded = true;
    w.hitPoint = ground.point;
    w.hitNormal = ground.normal;
    // The ground pushes back along its normal; the strut's sideways share is carried by the
    // suspension's links, not by the ground (that would push a pitched car along).
    const Vector3 n = ground.normal;
    w.suspensionForce = n * force;
    rb->AddForceAtPosition(w.suspensionForce, ground.point);
    engine::Rigidbody* other = ground.rigidbody();
    if (other && !other->isKinematic()) other->AddForceAtPosition(-w.suspensionForce, ground.point);

    const Vector3 steered = Quaternion::AngleAxis(w.steerAngle, up) * t->forward();
    Vector3 f = steered - n * Vector3::Dot(steered, n);
    if (f.sqrMagnitude() < 1e-8f) f = t->forward();
    f = f.normalized();
    c.forward = f;
    c.right = Vector3::Cross(n, f);
    c.normal = n;
    c.point = ground.point;
    c.groundBody = other;
    c.groundCollider = ground.collider;
    Vector3 v = rb->GetPointVelocity(ground.point);
    if (other) v = v - other->GetPointVelocity(ground.point);
    c.vx = Vector3::Dot(v, c.forward);
    c.vy = Vector3::Dot(v, c.right);

    float mu = 1;
    if (engine::Collider* col = ground.collider.get(); col && col->sharedMaterial()) {
        // The ground's material scales grip against the default material (0.6).
        mu = std::clamp(col->sharedMaterial()->dynamicFriction / 0.6f, 0.05f, 2.0f);
    }
    const float load = force;

    float service = brake_ * std::max(brakes.maxTorque, 0.0f) * w.brakeCoefficient;
    if (brakes.abs && std::fabs(c.vx) > 1.5f) {
        // No more than the tyre can hold at its grip peak: the wheel keeps turning.
        const float peak = 0.92f * radius * load * mu * w.DamageGripFactor() * std::max(w.tyre.forwardGrip, 0.0f);
        if (service > peak) {
            service = peak;
            brakes.absActive = true;
        }
    }
    w.brakeTorque = service + handbrake_ * std::max(brakes.handbrakeTorque, 0.0f) * w.handbrakeCoefficient;
    w.BeginTyreStep(c.vx, c.vy, load, mu);
}

void VehicleController::ApplyTyreForce(std::size_t index, float fx, float fy, float dt, float share, bool holdX,
                                       bool holdY) {
    WheelController& w = *stepWheels_[index];
    const Contact& c = contacts_[index];
    // Never more force than stops the slide within this step: the tyre forces are stiff, and the
    // body only learns of them once per step. The mass is this wheel's share of how the body
    // answers a push at the contact (rolling and pitching included).
    if (!holdY) {
        const float stopY = -kStopGain * PointMass(c.point, c.right) * share * c.vy / dt;
        if (fy * stopY > 0 && std::fabs(fy) > std::fabs(stopY)) fy = stopY;
    }
    // A turning wheel sets its own force through its spin; a locked one drags like a sideways slide.
    if (!holdX && w.angularVelocity == 0) {
        const float stopX = -kStopGain * PointMass(c.point, c.forward) * share * c.vx / dt;
        if (fx * stopX > 0 && std::fabs(fx) > std::fabs(stopX)) fx = stopX;
    }
    w.longitudinalForce = c.forward * fx;
    w.lateralForce = c.right * fy;
    const Vector3 force = w.longitudinalForce + w.lateralForce;
    vehicleRigidbody->AddForceAtPosition(force, c.point);
    if (engine::Rigidbody* other = c.groundBody.get(); other && !other->isKinematic())
        other->AddForceAtPosition(-force, c.point);
}

} // namespace vehicle

/*
 * Sums the kinetic energy of a car's bodies ahead of each physics step and tracks the sharpest
 * velocity change of the body on its own object. The first step that finds that body fixes the
 * starting energy; later ones renew the current energy and the peak, and EnergyTaken subtracts the
 * two.
 */
#include "game/lab/CrashRecorder.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(CrashRecorder) {
    t.Field("peakDeceleration", &CrashRecorder::peakDeceleration);
    t.Field("startEnergy", &CrashRecorder::startEnergy);
    t.Field("energy", &CrashRecorder::energy);
}

// Until a step has run, startEnergy is -1 and the answer is 0; a car that gained energy also gives
// 0.
float CrashRecorder::EnergyTaken() const { return startEnergy < 0 ? 0.0f : std::max(0.0f, startEnergy - energy); }

void CrashRecorder::Start() {
    // A car sleeping parked stands still: its energy and deceleration stay what they were.
    if (auto* car = GetComponentInParent<vehicle::VehicleController>(true)) car->PauseWhileParked(this);
}

void CrashRecorder::FixedUpdate() {
    // Runs before each physics step: the velocities are those the last step left.
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    if (!body) return;
    if (!bodiesGathered_ || bodiesTree_ != gameObject()->subtreeChangeCount()) {
        bodies_.clear();
        gameObject()->GetComponentsInChildren(gathered_);
        for (engine::Rigidbody* rb : gathered_) bodies_.emplace_back(rb);
        bodiesTree_ = gameObject()->subtreeChangeCount();
        bodiesGathered_ = true;
    }
    double e = 0;
    // Motion energy only, spin is left out: 1200 kg at 10 m/s adds 60,000 J.
    for (const engine::Ref<engine::Rigidbody>& ref : bodies_)
        if (const engine::Rigidbody* rb = ref.get()) e += 0.5 * rb->mass() * rb->velocity().sqrMagnitude();
    energy = static_cast<float>(e);
    if (startEnergy < 0) startEnergy = energy;
    const engine::Vector3 v = body->velocity();
    const float dt = engine::Time::fixedDeltaTime();
    // The first step has no earlier velocity to compare with. Later, a change of 2 m/s over 0.02 s
    // gives 100 m/s².
    if (seen_ && dt > 0) {
        peakDeceleration = std::max(peakDeceleration, (v - lastVelocity_).magnitude() / dt);
    }
    lastVelocity_ = v;
    seen_ = true;
}

#pragma once
#include <vector>

#include "engine/math/Vector2.h"
#include "packages/vehicle/LocalEvent.h"

namespace vehicle {

// The combustion engine of a car: a torque curve over rpm, idle, a rev limiter, internal friction
// (engine braking) and damage that costs power. The powertrain integrates its rpm against the
// clutch; this type answers what torque it makes and keeps its running state.
class CarEngine {
public:
    // Full-throttle torque (N·m) over rpm, as (rpm, torque) points in rising rpm order.
    std::vector<engine::Vector2> torqueCurve = {{800, 100},  {2000, 128}, {3500, 150}, {4500, 156},
                                                {5500, 148}, {6500, 128}, {7200, 100}};
    float idleRpm = 850;
    float revLimiterRpm = 6700;      // throttle is cut above this
    float maxRpm = 7200;             // hard ceiling of the rpm
    float revLimiterCutoff = 0.1f;   // seconds the throttle stays cut once the limiter trips
    float inertia = 0.2f;            // kg·m² of crank and flywheel
    float frictionTorque = 18;       // N·m of internal friction at rest
    float frictionPerRpm = 0.004f;   // extra N·m of friction per rpm (engine braking)
    float startDuration = 0.5f;      // seconds from StartEngine to running
    bool runOnStart = true;          // running when the car is made
    float damage = 0;                // [0, 1]; see SetDamage
    float damagePowerLoss = 0.65f;   // share of power lost at damage 1

    template <class V> void Fields(V& v) {
        v("torqueCurve", torqueCurve);
        v("idleRpm", idleRpm);
        v("revLimiterRpm", revLimiterRpm);
        v("maxRpm", maxRpm);
        v("revLimiterCutoff", revLimiterCutoff);
        v("inertia", inertia);
        v("frictionTorque", frictionTorque);
        v("frictionPerRpm", frictionPerRpm);
        v("startDuration", startDuration);
        v("runOnStart", runOnStart);
        v("damage", damage);
        v("damagePowerLoss", damagePowerLoss);
    }

    // --- State (not stored in templates) ---
    float rpm = 0;                  // present crank speed
    float throttle = 0;             // throttle acting this step, after idle control and limiter
    float load = 0;                 // [0, 1] share of the available torque being made
    float outputTorque = 0;         // N·m at the crank last step (combustion minus friction)
    bool revLimiterActive = false;
    bool isRunning = false;
    bool isStarting = false;

    // Raised when the engine starts running and when it stops.
    LocalEvent<> onStart;
    LocalEvent<> onStop;

    // Damage in [0, 1] (outside values are clamped); it only lowers the power the engine makes.
    void SetDamage(float value);
    // Share of full power left after damage, in [1 - damagePowerLoss, 1].
    float PowerFactor() const;
    // Full-throttle torque at an rpm from the curve (N·m), clamped at the curve's ends.
    float CurveTorque(float atRpm) const;
    // Highest power of the curve (W) and the rpm where it is made.
    float PeakPower(float* atRpm = nullptr) const;
    // Combustion torque (N·m) at an rpm and throttle [0, 1], with damage; 0 unless running.
    float CombustionTorque(float atRpm, float throttleValue) const;
    // Internal friction torque (N·m, >= 0) at an rpm as far as the throttle is closed; it opposes
    // the rotation.
    float Friction(float atRpm) const;

    // Begins the start sequence (running after startDuration); nothing if running or starting.
    void StartEngine();
    // Stops at once; raises onStop if it was running.
    void StopEngine();
    // Puts the engine at idle, running, without the start sequence (cars made ready to drive).
    void StartImmediately();

    // Once per physics step: start timer, idle control and rev limiter turn the driver's throttle
    // [0, 1] into `throttle`. dt in seconds.
    void UpdateThrottle(float throttleInput, float dt);
    // Sub-step integration of the crank: clutchTorque (N·m) is what the clutch takes from the crank.
    void Integrate(float h, float clutchTorque);
    // Crank speed in rad/s.
    float AngularVelocity() const;

private:
    float limiterTimer_ = 0;
    float startTimer_ = 0;
};

} // namespace vehicle

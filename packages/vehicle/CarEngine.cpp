/*
 * Works out what torque the engine makes and moves its crank speed. UpdateThrottle advances the
 * starter and settles the acting throttle from the driver's input, idle control and limiter;
 * Integrate then feeds that throttle through the combustion and friction torques to get the new
 * rpm. The throttle update therefore belongs before the sub-steps that use it.
 */
#include "packages/vehicle/CarEngine.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

namespace {
constexpr float kRpmToRad = 3.14159265358979f / 30.0f;
}

void CarEngine::SetDamage(float value) { damage = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : damage; }

float CarEngine::PowerFactor() const {
    // With the default loss of 0.65, damage 0.5 leaves 1 - 0.325 = 0.675 of the torque.
    return 1.0f - std::clamp(damagePowerLoss, 0.0f, 1.0f) * std::clamp(damage, 0.0f, 1.0f);
}

float CarEngine::CurveTorque(float atRpm) const {
    if (torqueCurve.empty()) return 0;
    if (atRpm <= torqueCurve.front().x) return torqueCurve.front().y;
    for (std::size_t i = 1; i < torqueCurve.size(); ++i) {
        const auto& a = torqueCurve[i - 1];
        const auto& b = torqueCurve[i];
        if (atRpm <= b.x) {
            // On the default curve, 2750 rpm lies halfway between 2000 and 3500, giving 128 + 22 *
            // 0.5 = 139 N·m.
            const float t = b.x > a.x ? (atRpm - a.x) / (b.x - a.x) : 1.0f;
            return a.y + (b.y - a.y) * t;
        }
    }
    return torqueCurve.back().y;
}

float CarEngine::PeakPower(float* atRpm) const {
    float best = 0, bestRpm = 0;
    // Samples every 25 rpm, so the peak is found only to that resolution. Damage is not counted.
    for (float r = idleRpm; r <= maxRpm; r += 25.0f) {
        const float p = CurveTorque(r) * r * kRpmToRad;
        if (p > best) {
            best = p;
            bestRpm = r;
        }
    }
    if (atRpm) *atRpm = bestRpm;
    return best;
}

float CarEngine::CombustionTorque(float atRpm, float throttleValue) const {
    if (!isRunning) return 0;
    return std::clamp(throttleValue, 0.0f, 1.0f) * CurveTorque(atRpm) * PowerFactor();
}

float CarEngine::Friction(float atRpm) const {
    // The torque curve is what the engine gives at the flywheel; friction shows as the throttle
    // closes (engine braking).
    const float closed = isRunning ? 1.0f - std::clamp(throttle, 0.0f, 1.0f) : 1.0f;
    // With the defaults, a closed throttle at 3000 rpm gives 18 + 12 = 30 N·m, and a fully open
    // one gives 0.
    return (frictionTorque + frictionPerRpm * std::max(atRpm, 0.0f)) * closed;
}

void CarEngine::StartEngine() {
    if (isRunning || isStarting) return;
    isStarting = true;
    startTimer_ = 0;
}

void CarEngine::StopEngine() {
    // Stopping during the start sequence cancels it without raising onStop, since the engine never
    // ran.
    isStarting = false;
    if (!isRunning) return;
    isRunning = false;
    throttle = 0;
    onStop.Invoke();
}

void CarEngine::StartImmediately() {
    isStarting = false;
    rpm = std::max(rpm, idleRpm);
    if (isRunning) return;
    isRunning = true;
    onStart.Invoke();
}

void CarEngine::UpdateThrottle(float throttleInput, float dt) {
    if (isStarting) {
        // The outer max keeps a crank that already turns faster from being slowed by the starter,
        // and the 1e-3 floor avoids dividing by a zero duration.
        startTimer_ += dt;
        // The starter spins the crank up to idle.
        rpm = std::max(rpm, idleRpm * std::min(1.0f, startTimer_ / std::max(startDuration, 1e-3f)));
        if (startTimer_ >= startDuration) {
            isStarting = false;
            isRunning = true;
            rpm = std::max(rpm, idleRpm);
            onStart.Invoke();
        }
    }
    if (!isRunning) {
        throttle = 0;
        revLimiterActive = false;
        return;
    }
    float t = std::isfinite(throttleInput) ? std::clamp(throttleInput, 0.0f, 1.0f) : 0.0f;
    // Idle control: hold the crank at idle when the driver gives less than it needs.
    const float idleNeed = std::clamp((idleRpm - rpm) / 150.0f + 0.25f, 0.0f, 1.0f);
    // The idle need is 0.25 at idle, 0.75 at 75 rpm below it, and reaches 0 at 37.5 rpm above.
    t = std::max(t, idleNeed);
    limiterTimer_ = std::max(0.0f, limiterTimer_ - dt);
    // The timer is refilled while rpm is at the limit, so the cut outlasts the drop below it by
    // revLimiterCutoff. It is applied after idle control so that it wins.
    if (rpm >= revLimiterRpm) limiterTimer_ = revLimiterCutoff;
    revLimiterActive = limiterTimer_ > 0;
    if (revLimiterActive) t = 0;
    throttle = t;
}

void CarEngine::Integrate(float h, float clutchTorque) {
    float w = AngularVelocity();
    const float combustion = CombustionTorque(rpm, throttle);
    const float friction = Friction(rpm);
    const float inert = std::max(inertia, 0.01f);
    // Friction only slows the crank; it never turns it backwards.
    float next = w + h * (combustion - clutchTorque) / inert;
    const float drop = h * friction / inert;
    next = next > drop ? next - drop : (next < -drop ? next + drop : 0.0f);
    // Holds the crank within its range even when the clutch drives it, as on a downshift at speed.
    next = std::clamp(next, 0.0f, maxRpm * kRpmToRad);
    rpm = next / kRpmToRad;
    outputTorque = combustion - friction;
    // Uses the new rpm while combustion came from the old one, so the ratio can pass 1 and is
    // clamped.
    const float available = CurveTorque(rpm) * PowerFactor();
    load = available > 1e-3f ? std::clamp(combustion / available, 0.0f, 1.0f) : 0.0f;
}

float CarEngine::AngularVelocity() const { return rpm * kRpmToRad; }

} // namespace vehicle

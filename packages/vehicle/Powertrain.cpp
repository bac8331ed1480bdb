/*
 * Advances engine, clutch, differential and wheel spin together over one physics step. The
 * throttle, gear ratio and clutch engagement are settled once, then each sub-step solves the
 * clutch torque, applies it to the engine and passes it through the gearbox to the wheels. Speeds
 * carry over from one sub-step to the next, so the order inside the loop matters.
 */
#include "packages/vehicle/Powertrain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "packages/vehicle/WheelController.h"

namespace vehicle {

void Powertrain::SetDamage(float engineDamage, float transmissionDamage) {
    engine.SetDamage(engineDamage);
    transmission.SetDamage(transmissionDamage);
}

void Powertrain::Simulate(float dt, int substeps, const Inputs& in, std::span<WheelController* const> wheels) {
    substeps = std::clamp(substeps, 1, 64);
    const float h = dt / static_cast<float>(substeps);
    // Throttle is cut while a gear changes, so the engine drops toward the new gear's rpm.
    engine.UpdateThrottle(transmission.isShifting ? 0.0f : in.throttle, dt);

    // Driven wheels and their shares of the torque.
    struct Driven {
        WheelController* wheel;
        float share;
    };
    Driven driven[16];
    int n = 0;
    float total = 0;
    for (WheelController* w : wheels) {
        if (!w || !w->enabled() || w->powerCoefficient <= 0 || n == 16) continue;
        driven[n++] = {w, w->powerCoefficient};
        total += w->powerCoefficient;
    }
    // Shares add up to 1: coefficients 1 and 3 become 0.25 and 0.75. With no driven wheel the loop
    // does not run, so a zero total is never divided by.
    for (int i = 0; i < n; ++i) driven[i].share /= total;

    const float ratio = transmission.TotalRatio();
    // The ratio is also 0 during a gear change, which opens the driveline without a separate
    // check.
    const bool open = n == 0 || ratio == 0;
    clutch.UpdateEngagement(engine.rpm, engine.idleRpm, engine.throttle, in.clutch, open, dt);
    const float eff = transmission.Efficiency();

    for (int s = 0; s < substeps; ++s) {
        // Clutch: implicit stiff coupling of crank and gearbox input, limited by its capacity.
        float clutchTorque = 0;
        float inputSpeed = 0;
        if (!open && clutch.engagement > 0) {
            float j = 0, loadTerm = 0;
            for (int i = 0; i < n; ++i) {
                const float I = std::max(driven[i].wheel->inertia, 0.05f);
                inputSpeed += driven[i].share * driven[i].wheel->angularVelocity;
                // The share counts twice: once for the torque a wheel receives, once for its
                // weight in the mean input speed.
                j += driven[i].share * driven[i].share / I;
                loadTerm += driven[i].share * driven[i].wheel->ReactionTorque() / I;
            }
            inputSpeed *= ratio;
            j *= eff * ratio * ratio;
            loadTerm *= ratio;
            const float Ie = std::max(engine.inertia, 0.01f);
            const float netEngine = engine.CombustionTorque(engine.rpm, engine.throttle) - engine.Friction(engine.rpm);
            const float k = std::max(clutch.stiffness, 1.0f);
            const float slip = engine.AngularVelocity() - inputSpeed;
            // Solves for the slip at the end of the sub-step, with the clutch torque already
            // acting on it. If h * k * (1 / Ie + j) is 9, a slip of 10 with no other torques
            // becomes 1, so a stiff clutch cannot overshoot and oscillate.
            const float nextSlip = (slip + h * (netEngine / Ie + loadTerm)) / (1.0f + h * k * (1.0f / Ie + j));
            float limit = clutch.engagement * std::max(clutch.torqueCapacity, 0.0f);
            // Converts the wheel limit to the clutch side: 1200 N·m at ratio 10 and efficiency 0.8
            // allows 150 N·m here. The floor avoids dividing by zero.
            if (in.wheelTorqueLimit >= 0) limit = std::min(limit, in.wheelTorqueLimit / std::max(std::fabs(ratio) * eff, 1e-3f));
            clutchTorque = std::clamp(k * nextSlip, -limit, limit);
            clutch.slipping = std::fabs(k * nextSlip) > limit;
        } else {
            clutch.slipping = false;
        }
        clutch.torque = clutchTorque;
        engine.Integrate(h, clutchTorque);

        // Torque at each driven wheel, with the locking of each axle's differential.
        float torques[16];
        const float wheelTorque = clutchTorque * ratio * (clutchTorque * ratio >= 0 ? eff : 1.0f);
        for (int i = 0; i < n; ++i) torques[i] = wheelTorque * driven[i].share;
        for (int i = 0; i < n; ++i)
            for (int k2 = i + 1; k2 < n; ++k2) {
                WheelController* a = driven[i].wheel;
                WheelController* b = driven[k2].wheel;
                if (a->axle != b->axle) continue;
                const float lock = differential.LockingTorque(h, a->angularVelocity, a->inertia, b->angularVelocity,
                                                              b->inertia, torques[i] + torques[k2]);
                // Equal and opposite changes move torque across the axle without altering its
                // total.
                torques[i] -= lock;
                torques[k2] += lock;
            }

        // Every wheel spins on, driven or free.
        for (WheelController* w : wheels) {
            if (!w || !w->enabled()) continue;
            float drive = 0;
            for (int i = 0; i < n; ++i)
                if (driven[i].wheel == w) drive = torques[i];
            w->StepSpin(h, drive);
        }
    }

    float sum = 0;
    for (int i = 0; i < n; ++i) sum += driven[i].share * driven[i].wheel->angularVelocity;
    // Converts rad/s to rpm: 100 rad/s is about 955 rpm.
    drivenWheelRpm_ = sum * 30.0f / 3.14159265358979f;
}

} // namespace vehicle

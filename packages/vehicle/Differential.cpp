/*
 * Computes the torque that a locked or limited-slip differential passes from the faster wheel to
 * the slower one.
 */
#include "packages/vehicle/Differential.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

float Differential::LockingTorque(float h, float spinA, float inertiaA, float spinB, float inertiaB,
                                  float driveTorque) const {
    if (type == Type::Open) return 0;
    const float ia = std::max(inertiaA, 1e-3f), ib = std::max(inertiaB, 1e-3f);
    // Implicit coupling: the torque that the stiff lock would give after this sub-step.
    const float k = type == Type::Locked ? std::max(stiffness, 1000.0f) * 10.0f : std::max(stiffness, 0.0f);
    // The divisor grows with step and stiffness, which keeps a stiff lock from overshooting and
    // oscillating.
    const float diff = (spinA - spinB) / (1.0f + h * k * (1.0f / ia + 1.0f / ib));
    float t = k * diff;
    if (type == Type::LimitedSlip) {
        // With the defaults and 100 N·m of drive, the limit is 40 + 0.6 * 100 = 100 N·m.
        const float limit = std::max(preload, 0.0f) + std::max(biasRatio, 0.0f) * std::fabs(driveTorque);
        t = std::clamp(t, -limit, limit);
    }
    return t;
}

} // namespace vehicle

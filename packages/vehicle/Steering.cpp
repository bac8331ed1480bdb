/*
 * Limits the steering angle by speed, then moves the wheels toward the target at a bounded rate,
 * keeping the angle between calls.
 */
#include "packages/vehicle/Steering.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

float Steering::MaxAngleAt(float speed) const {
    const float t = std::clamp(std::fabs(speed) / std::max(highSpeedReference, 0.1f), 0.0f, 1.0f);
    // Eases in: little change at parking speeds, most of it through town speeds.
    const float s = t * (2.0f - t);
    // With the defaults at 19 m/s, t is 0.5 and s is 0.75, so 34 degrees shrinks by 0.46 to about
    // 15.6.
    return maximumSteerAngle * (1.0f + (std::clamp(highSpeedSteerFactor, 0.0f, 1.0f) - 1.0f) * s);
}

float Steering::Update(float input, float speed, float dt, float slipAngle) {
    const float in = std::isfinite(input) ? std::clamp(input, -1.0f, 1.0f) : 0.0f;
    const float slip = std::isfinite(slipAngle) ? std::clamp(slipAngle, -maximumSteerAngle, maximumSteerAngle) : 0.0f;
    const float target = std::clamp(slip + in * MaxAngleAt(speed), -maximumSteerAngle, maximumSteerAngle);
    const float step = std::max(degreesPerSecond, 0.0f) * dt;
    // Landing exactly on the target prevents hunting around it.
    if (std::fabs(target - angle) <= step) angle = target;
    else angle += target > angle ? step : -step;
    return angle;
}

} // namespace vehicle

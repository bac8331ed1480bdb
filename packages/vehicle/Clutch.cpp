#include "packages/vehicle/Clutch.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

void Clutch::UpdateEngagement(float engineRpm, float idleRpm, float throttle, float clutchInput, bool open,
                              float dt) {
    if (open) {
        engagement = 0;
        return;
    }
    // Light throttle closes the clutch early, full throttle lets the engine rev for a launch.
    const float t = std::clamp(std::isfinite(throttle) ? throttle : 0.0f, 0.25f, 1.0f);
    const float span = std::max(engagementRpm - idleRpm, 150.0f) * t;
    const float x = std::clamp((engineRpm - idleRpm - 50.0f) / std::max(span - 50.0f, 1.0f), 0.0f, 1.0f);
    float e = x * x;
    const float pedal = std::isfinite(clutchInput) ? std::clamp(clutchInput, 0.0f, 1.0f) : 0.0f;
    e *= 1.0f - pedal;
    // Closing takes a moment (a gear change does not slam the drive in); opening is at once.
    engagement = std::min(e, engagement + std::max(engagementRate, 0.0f) * dt);
}

} // namespace vehicle

/*
 * Turns a dial needle: SetValue stores a target, and Update eases the shown value toward it and
 * converts that to an angle.
 */
#include "packages/vehicle/AnalogGauge.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Quaternion.h"

namespace vehicle {

ENGINE_REGISTER(AnalogGauge) {
    t.Field("needle", &AnalogGauge::needle);
    t.Field("minValue", &AnalogGauge::minValue);
    t.Field("maxValue", &AnalogGauge::maxValue);
    t.Field("minAngle", &AnalogGauge::minAngle);
    t.Field("maxAngle", &AnalogGauge::maxAngle);
    t.Field("smoothing", &AnalogGauge::smoothing);
}

void AnalogGauge::SetValue(float v) {
    // A NaN let in here would stay in shownValue for good, because easing feeds it back into
    // itself.
    if (std::isfinite(v)) value = v;
}

float AnalogGauge::AngleFor(float v) const {
    const float span = maxValue - minValue;
    // With the default range, 2000 gives t = 0.25 and an angle of 67.5 degrees. A near-zero span
    // rests at minAngle instead of dividing by zero.
    const float t = std::fabs(span) > 1e-6f ? std::clamp((v - minValue) / span, 0.0f, 1.0f) : 0.0f;
    return minAngle + (maxAngle - minAngle) * t;
}

void AnalogGauge::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    shownValue = smoothing > 0 ? shownValue + (value - shownValue) * (1.0f - std::exp(-smoothing * dt)) : value;
    if (engine::SceneObject* n = needle.get())
        n->transform()->SetLocalRotation(engine::Quaternion::AngleAxis(AngleFor(shownValue), engine::Vector3::forward()));
}

} // namespace vehicle

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace vehicle {

// A dial on the dashboard or HUD (rev counter, speedometer): the needle object turns about its
// local z axis from `minAngle` at `minValue` to `maxAngle` at `maxValue`, easing toward the value.
class AnalogGauge : public engine::Behaviour {
    ENGINE_COMPONENT(AnalogGauge, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> needle;
    float minValue = 0;
    float maxValue = 8000;
    float minAngle = 135;    // degrees about z at minValue
    float maxAngle = -135;   // degrees at maxValue
    float smoothing = 12;    // per second; 0 shows the value at once

    // --- State ---
    float value = 0;         // the value asked for
    float shownValue = 0;    // what the needle shows now

    // The value to show (non-finite values are ignored); clamped to the dial when drawn.
    void SetValue(float v);
    // The needle's angle (degrees) for a value.
    float AngleFor(float v) const;

    void Update() override;
};

} // namespace vehicle

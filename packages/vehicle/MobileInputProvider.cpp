/*
 * Turns touch and tilt input into driving values that the rest of the vehicle code can poll. The
 * setters store bounded values or held flags, Update moves the button steering along over time,
 * and Steering picks the result of the selected scheme. Momentary presses stay latched until
 * EndFrame, so they have to be read before it runs.
 */
#include "packages/vehicle/MobileInputProvider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"

namespace vehicle {

ENGINE_REGISTER(MobileInputProvider) {
    t.Field("steeringInputType", &MobileInputProvider::steeringInputType);
    t.Field("buttonSteerSpeed", &MobileInputProvider::buttonSteerSpeed);
    t.Field("buttonReturnSpeed", &MobileInputProvider::buttonReturnSpeed);
    t.Field("tiltSensitivity", &MobileInputProvider::tiltSensitivity);
    t.Field("tiltDeadZone", &MobileInputProvider::tiltDeadZone);
}

float MobileInputProvider::Clean(float v, float lo, float hi, const char* what) {
    // This check comes first because std::clamp lets NaN through. An infinite value also becomes
    // 0, not the nearer limit.
    if (!std::isfinite(v)) {
        engine::Log::Warning("MobileInputProvider: ", what, " must be a finite number; using 0");
        return 0;
    }
    return std::clamp(v, lo, hi);
}

void MobileInputProvider::SetSteeringWheel(float value) { wheel_ = Clean(value, -1, 1, "steering wheel"); }
void MobileInputProvider::SetSteerLeft(bool held) { leftHeld_ = held; }
void MobileInputProvider::SetSteerRight(bool held) { rightHeld_ = held; }
void MobileInputProvider::SetTilt(float sideways) { tilt_ = Clean(sideways, -4, 4, "tilt"); }
void MobileInputProvider::SetThrottle(float value) { throttle_ = Clean(value, 0, 1, "throttle"); }
void MobileInputProvider::SetBrakes(float value) { brakes_ = Clean(value, 0, 1, "brakes"); }
void MobileInputProvider::SetHandbrake(float value) { handbrake_ = Clean(value, 0, 1, "handbrake"); }
void MobileInputProvider::SetMovement(const engine::Vector2& value) {
    movement_ = {Clean(value.x, -1, 1, "movement"), Clean(value.y, -1, 1, "movement")};
}

float MobileInputProvider::Steering() const {
    switch (steeringInputType) {
    case SteeringInputType::SteeringWheel: return wheel_;
    case SteeringInputType::Buttons: return buttonSteer_;
    case SteeringInputType::Accelerometer: {
        // Subtracting the dead zone avoids a jump at its edge. With the defaults, a tilt of 0.25
        // leaves 0.20, which times 2.5 steers 0.5.
        const float a = std::fabs(tilt_) <= tiltDeadZone ? 0.0f : tilt_ - std::copysign(tiltDeadZone, tilt_);
        return std::clamp(a * tiltSensitivity, -1.0f, 1.0f);
    }
    }
    return 0;
}

void MobileInputProvider::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    // Holding both buttons cancels to 0, which centres the steering just as releasing both does.
    const float want = (rightHeld_ ? 1.0f : 0.0f) - (leftHeld_ ? 1.0f : 0.0f);
    if (want != 0) {
        // Turning against the present side first brings the wheel back to centre quickly.
        const float rate = (buttonSteer_ != 0 && (buttonSteer_ > 0) != (want > 0)) ? buttonReturnSpeed : buttonSteerSpeed;
        buttonSteer_ = std::clamp(buttonSteer_ + want * rate * dt, -1.0f, 1.0f);
    } else {
        const float step = buttonReturnSpeed * dt;
        // Snapping to 0 within one step prevents overshoot and jitter around centre.
        buttonSteer_ = std::fabs(buttonSteer_) <= step ? 0.0f : buttonSteer_ - std::copysign(step, buttonSteer_);
    }
}

void MobileInputProvider::EndFrame() {
    // The horn is left out because it follows a held control, not a press.
    shiftUp_ = shiftDown_ = startStop_ = false;
    lowBeam_ = highBeam_ = left_ = right_ = hazard_ = false;
}

} // namespace vehicle

/*
 * Turns key states into driving input. Update ramps throttle, brake and steering toward what the
 * held keys ask for and stores the results, which the header's getters return, so those three
 * stand still unless Update runs each frame. The handbrake, horn, one-shot requests and walking
 * input skip the ramp and ask Input directly when called.
 */
#include "packages/vehicle/KeyboardInputProvider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"

namespace vehicle {

ENGINE_REGISTER(KeyboardInputProvider) {
    t.Field("throttleKey", &KeyboardInputProvider::throttleKey);
    t.Field("throttleAlt", &KeyboardInputProvider::throttleAlt);
    t.Field("brakeKey", &KeyboardInputProvider::brakeKey);
    t.Field("brakeAlt", &KeyboardInputProvider::brakeAlt);
    t.Field("steerLeftKey", &KeyboardInputProvider::steerLeftKey);
    t.Field("steerLeftAlt", &KeyboardInputProvider::steerLeftAlt);
    t.Field("steerRightKey", &KeyboardInputProvider::steerRightKey);
    t.Field("steerRightAlt", &KeyboardInputProvider::steerRightAlt);
    t.Field("handbrakeKey", &KeyboardInputProvider::handbrakeKey);
    t.Field("handbrakeAlt", &KeyboardInputProvider::handbrakeAlt);
    t.Field("shiftUpKey", &KeyboardInputProvider::shiftUpKey);
    t.Field("shiftDownKey", &KeyboardInputProvider::shiftDownKey);
    t.Field("engineKey", &KeyboardInputProvider::engineKey);
    t.Field("lowBeamKey", &KeyboardInputProvider::lowBeamKey);
    t.Field("highBeamKey", &KeyboardInputProvider::highBeamKey);
    t.Field("leftBlinkerKey", &KeyboardInputProvider::leftBlinkerKey);
    t.Field("rightBlinkerKey", &KeyboardInputProvider::rightBlinkerKey);
    t.Field("hazardKey", &KeyboardInputProvider::hazardKey);
    t.Field("hornKey", &KeyboardInputProvider::hornKey);
    t.Field("rise", &KeyboardInputProvider::rise);
    t.Field("fall", &KeyboardInputProvider::fall);
}

// An empty name means no key is bound and is never passed to Input.
bool KeyboardInputProvider::Held(const std::string& key, const std::string& alt) {
    return (!key.empty() && engine::Input::GetKey(key)) || (!alt.empty() && engine::Input::GetKey(alt));
}

bool KeyboardInputProvider::Pressed(const std::string& key) { return !key.empty() && engine::Input::GetKeyDown(key); }

float KeyboardInputProvider::Ramp(float value, float target, float up, float down, float dt) {
    // Toward a held key at `up`; back toward rest (or across zero) at `down`.
    const float rate = std::fabs(target) > std::fabs(value) && target * value >= 0 ? up : down;
    // A negative rate counts as 0, which freezes the value instead of driving it away from the
    // target.
    const float step = std::max(rate, 0.0f) * dt;
    // Landing exactly on the target when it is within one step prevents overshoot and jitter
    // around it.
    return std::fabs(target - value) <= step ? target : value + (target > value ? step : -step);
}

void KeyboardInputProvider::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    throttle_ = Ramp(throttle_, Held(throttleKey, throttleAlt) ? 1.0f : 0.0f, rise, fall, dt);
    brakes_ = Ramp(brakes_, Held(brakeKey, brakeAlt) ? 1.0f : 0.0f, rise, fall, dt);
    // Left and right held together cancel to 0, so the wheel returns to the centre at `fall`.
    const float steer = (Held(steerRightKey, steerRightAlt) ? 1.0f : 0.0f) - (Held(steerLeftKey, steerLeftAlt) ? 1.0f : 0.0f);
    steering_ = Ramp(steering_, steer, rise, fall, dt);
}

float KeyboardInputProvider::Handbrake() const { return Held(handbrakeKey, handbrakeAlt) ? 1.0f : 0.0f; }
bool KeyboardInputProvider::ShiftUp() const { return Pressed(shiftUpKey); }
bool KeyboardInputProvider::ShiftDown() const { return Pressed(shiftDownKey); }
bool KeyboardInputProvider::EngineStartStop() const { return Pressed(engineKey); }
bool KeyboardInputProvider::LowBeamLights() const { return Pressed(lowBeamKey); }
bool KeyboardInputProvider::HighBeamLights() const { return Pressed(highBeamKey); }
bool KeyboardInputProvider::LeftBlinker() const { return Pressed(leftBlinkerKey); }
bool KeyboardInputProvider::RightBlinker() const { return Pressed(rightBlinkerKey); }
bool KeyboardInputProvider::HazardLights() const { return Pressed(hazardKey); }
bool KeyboardInputProvider::Horn() const { return Held(hornKey); }

// Reads the keys rather than the ramped values, so each axis is exactly -1, 0 or 1. A diagonal is
// (1, 1), not scaled to length 1.
engine::Vector2 KeyboardInputProvider::CharacterMovement() const {
    const float x = (Held(steerRightKey, steerRightAlt) ? 1.0f : 0.0f) - (Held(steerLeftKey, steerLeftAlt) ? 1.0f : 0.0f);
    const float y = (Held(throttleKey, throttleAlt) ? 1.0f : 0.0f) - (Held(brakeKey, brakeAlt) ? 1.0f : 0.0f);
    return {x, y};
}

} // namespace vehicle

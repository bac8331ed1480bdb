/*
 * Turns the gamepad's state into driving input. Axes and the handbrake are read from Input at the
 * moment of the call, while the one-shot requests come from pressed_, which Update fills by
 * comparing each button with its held_ state from the previous call. Update therefore has to run
 * once per frame, before the requests are read.
 */
#include "packages/vehicle/GamepadInputProvider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;

namespace vehicle {

ENGINE_REGISTER(GamepadInputProvider) {
    t.Field("steeringDeadZone", &GamepadInputProvider::steeringDeadZone);
    t.Field("steeringExponent", &GamepadInputProvider::steeringExponent);
}

namespace {
// Has to run before std::clamp, because NaN fails both of its comparisons and would pass through.
// An infinite reading becomes 0, not the end of the range.
float Clean(float v) { return std::isfinite(v) ? v : 0.0f; }
} // namespace

void GamepadInputProvider::Update() {
    // Presses are edges of this frame, seen by every reader of the frame.
    for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
        // A disconnected pad counts as all buttons up, so a button still down after a reconnect is
        // a new press.
        const bool now = Input::gamepadConnected() && Input::GetGamepadButton(static_cast<GamepadButton>(b));
        // Needs the previous held_, so it comes before the overwrite. A button down for three
        // frames gives true, false, false.
        pressed_[b] = now && !held_[b];
        held_[b] = now;
    }
}

// There is no range check: button must be below 15, the size of both arrays, and so must each
// index Update visits.
bool GamepadInputProvider::Pressed(int button) const { return pressed_[button]; }

float GamepadInputProvider::Throttle() const {
    return Input::gamepadConnected() ? std::clamp(Clean(Input::GetGamepadAxis(GamepadAxis::RightTrigger)), 0.0f, 1.0f) : 0.0f;
}
float GamepadInputProvider::Brakes() const {
    return Input::gamepadConnected() ? std::clamp(Clean(Input::GetGamepadAxis(GamepadAxis::LeftTrigger)), 0.0f, 1.0f) : 0.0f;
}
float GamepadInputProvider::Steering() const {
    if (!Input::gamepadConnected()) return 0;
    const float x = std::clamp(Clean(Input::GetGamepadAxis(GamepadAxis::LeftX)), -1.0f, 1.0f);
    // The 0.9 cap keeps 1 - dead at about 0.1 or more, so the division below cannot reach zero.
    const float dead = std::clamp(steeringDeadZone, 0.0f, 0.9f);
    if (std::fabs(x) <= dead) return 0;
    // Rescales the travel beyond the dead zone to 0..1, so steering starts from 0 without a jump.
    // With the defaults, x = -0.56 gives t = 0.44 / 0.88 = 0.5, then 0.5^1.5 = 0.35, returned as
    // -0.35.
    const float t = (std::fabs(x) - dead) / (1 - dead);
    return std::copysign(std::pow(t, std::max(steeringExponent, 0.1f)), x);
}
float GamepadInputProvider::Handbrake() const {
    return Input::gamepadConnected() && Input::GetGamepadButton(GamepadButton::A) ? 1.0f : 0.0f;
}
bool GamepadInputProvider::ShiftUp() const { return Pressed(static_cast<int>(GamepadButton::RightShoulder)); }
bool GamepadInputProvider::ShiftDown() const { return Pressed(static_cast<int>(GamepadButton::LeftShoulder)); }
bool GamepadInputProvider::EngineStartStop() const { return Pressed(static_cast<int>(GamepadButton::Y)); }
bool GamepadInputProvider::LowBeamLights() const { return Pressed(static_cast<int>(GamepadButton::DpadUp)); }
bool GamepadInputProvider::HighBeamLights() const { return Pressed(static_cast<int>(GamepadButton::DpadDown)); }
bool GamepadInputProvider::LeftBlinker() const { return Pressed(static_cast<int>(GamepadButton::DpadLeft)); }
bool GamepadInputProvider::RightBlinker() const { return Pressed(static_cast<int>(GamepadButton::DpadRight)); }
bool GamepadInputProvider::HazardLights() const { return Pressed(static_cast<int>(GamepadButton::Back)); }

// Takes the stick without Steering's dead zone and curve, so a small deflection such as 0.05 is
// passed on.
engine::Vector2 GamepadInputProvider::CharacterMovement() const {
    if (!Input::gamepadConnected()) return {};
    return {std::clamp(Clean(Input::GetGamepadAxis(GamepadAxis::LeftX)), -1.0f, 1.0f),
            std::clamp(Clean(Input::GetGamepadAxis(GamepadAxis::LeftY)), -1.0f, 1.0f)};
}

} // namespace vehicle

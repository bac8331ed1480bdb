#pragma once

namespace engine {

// Sticks and triggers of a gamepad (SDL game controller layout). Sticks read -1..1 with y up;
// triggers read 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Buttons of a gamepad; JoystickButtonN key codes are these in order.
enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft,
    DpadRight, Count
};

} // namespace engine

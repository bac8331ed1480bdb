#pragma once
#include <string>

#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

namespace engine {

// One source of a named axis (several sources may share a name; the strongest wins).
// Keys move the value towards ±1 at `sensitivity` per second and back to 0 at `gravity` per
// second (snap jumps to 0 when the other direction is pressed); a gamepad axis or the mouse is
// read as it is, with `dead` as the dead zone.
struct InputAxis {
    enum class Kind { KeyOrButton, GamepadAxis, MouseX, MouseY, MouseScroll };

    std::string name;
    Kind kind = Kind::KeyOrButton;
    KeyCode positiveButton = KeyCode::None;
    KeyCode negativeButton = KeyCode::None;
    KeyCode altPositiveButton = KeyCode::None;
    KeyCode altNegativeButton = KeyCode::None;
    GamepadAxis axis = GamepadAxis::LeftX;
    float gravity = 3;
    float sensitivity = 3;  // keys: units per second; mouse: scale of pixels
    float dead = 0.19f;
    bool snap = true;
    bool invert = false;
};

} // namespace engine

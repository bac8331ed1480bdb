#pragma once
#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/InputAxis.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// What the player does, as of this frame: keys, mouse, touches, the first gamepad, the device's
// accelerometer, and named axes built from them ("Horizontal", "Vertical", "Mouse X", "Mouse Y",
// "Mouse ScrollWheel"; buttons "Fire1", "Jump", "Submit", "Cancel"; packages register more).
// The input module gathers events at the start of each frame: from the window when there is one,
// and from the Inject calls (tests, tools), which behave exactly like real events and take effect
// at the next frame. "Down" and "Up" are true during the one frame the change happened in.
// Screen positions are pixels from the bottom-left corner. Main thread only.
class Input {
public:
    // --- Keys (including mouse and gamepad buttons by key code) ---
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name ("a", "space", "left shift"...); an unknown name is logged and reads false.
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static bool GetKeyUp(const std::string& name);
    static bool anyKey();
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();
    // The code of a key name, or KeyCode::None.
    static KeyCode KeyFromName(const std::string& name);
    static std::string NameOfKey(KeyCode key);

    // --- Named axes and buttons ---
    // Smoothed value in [-1, 1] (mouse axes: pixels moved × sensitivity); 0 and an error logged
    // for a name nobody registered.
    static float GetAxis(const std::string& name);
    // Unsmoothed: -1, 0 or 1 for keys; the dead-zoned stick value for gamepads.
    static float GetAxisRaw(const std::string& name);
    // An axis's positive buttons as a button.
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    // Adds a source to an axis (the name may already have sources).
    static void RegisterAxis(const InputAxis& axis);
    static bool HasAxis(const std::string& name);
    // Every axis back to 0 (for one frame nothing is held).
    static void ResetInputAxes();

    // --- Mouse ---
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool mousePresent();
    // Buttons 0 (left), 1 (right), 2 (middle).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // --- Touches ---
    static int touchCount();
    // Touch i of this frame (0 <= i < touchCount); a default touch with an error logged otherwise.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported();
    // With no real touches, the left mouse button acts as finger 0 (default true).
    static bool simulateTouchesWithMouse();
    static void SetSimulateTouchesWithMouse(bool on);

    // --- Gamepad (the first one connected) ---
    static bool gamepadConnected();
    static float GetGamepadAxis(GamepadAxis axis);
    static bool GetGamepadButton(GamepadButton button);

    // --- Device motion ---
    // Gravity and motion in g along the device axes (x right, y up the screen, z out of it);
    // (0, 0, -1) lying flat face up. Zero when the device has no accelerometer.
    static Vector3 acceleration();
    static bool accelerometerPresent();

    // --- Events from tests and tools (applied at the start of the next frame) ---
    static void InjectKey(KeyCode key, bool down);
    static void InjectMouseButton(int button, bool down);
    static void InjectMousePosition(const Vector2& screenPixels);
    static void InjectScroll(const Vector2& delta);
    static void InjectTouch(int fingerId, TouchPhase phase, const Vector2& screenPixels);
    static void InjectGamepadAxis(GamepadAxis axis, float value);
    static void InjectGamepadButton(GamepadButton button, bool down);
    static void InjectGamepadConnected(bool connected);
    static void InjectAcceleration(const Vector3& g);
    static void InjectText(const std::string& utf8);

    // Forgets every state and queued event and restores the built-in axes (a new input module
    // does this).
    static void Reset();
};

} // namespace engine

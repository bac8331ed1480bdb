#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/InputAxis.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// One input event, from the window or injected.
struct InputEvent {
    // Focus: the app gained (down) or lost the player's attention (window focus, background);
    // LowMemory: the system asks for memory back.
    enum class Type { Key, MouseButton, MouseMove, Scroll, Touch, GamepadAxis, GamepadButton, GamepadConnected, Acceleration, Text, Focus, LowMemory };
    Type type = Type::Key;
    KeyCode key = KeyCode::None;
    int index = 0;       // mouse button, finger id, gamepad axis or button
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
    Vector3 value;       // positions (pixels, bottom-left), deltas, axis value in x, acceleration
    std::string text;
};

// The input state behind Input (engine use: the input module feeds it once per frame).
class InputState {
public:
    static InputState& Get();

    // Everything back to the start, with only the built-in axes.
    void Reset();
    // Forgets held keys, touches, pads and queued events; registered axes stay (back at 0).
    void ClearDevices();
    // Starts a frame: forgets last frame's downs, ups, ended touches and deltas.
    void BeginFrame();
    void Apply(const InputEvent& e);
    // Finishes the frame: the mouse as a touch, then the axes with the real seconds of last frame.
    void EndEvents(float realSeconds);
    // Queued injected events are applied by the module in order.
    std::vector<InputEvent>& queue() { return queue_; }

    struct AxisValue {
        float value = 0;
        float raw = 0;
    };

    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> up{};
    std::string text;
    Vector2 mouse;
    Vector2 mouseDelta;
    Vector2 scroll;
    bool mouseSeen = false;
    std::vector<Touch> touches;
    bool realTouches = false;
    bool simulateTouches = true;
    bool gamepad = false;
    std::array<float, static_cast<int>(GamepadAxis::Count)> pad{};
    Vector3 acceleration;
    bool accelerometer = false;
    std::vector<InputAxis> axes;
    std::vector<AxisValue> axisValues;  // one per axis source

private:
    void SetKey(KeyCode k, bool isDown);
    // Lets go of every held key and button and cancels every finger (focus lost: their releases
    // go elsewhere).
    void ReleaseAll();
    void TouchEvent(int finger, TouchPhase phase, const Vector2& p, bool real);
    std::vector<InputEvent> queue_;
};

} // namespace engine

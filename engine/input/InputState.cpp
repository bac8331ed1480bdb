/*
 * Holds the input state and turns events into it. Within a frame, BeginFrame drops the one-frame
 * changes, Apply folds in events one at a time, and EndEvents derives simulated touches and axis
 * values from the result. Mouse and gamepad buttons are stored as key codes in the same arrays as
 * keyboard keys, so edge detection, release on focus loss and axis buttons work alike for all of
 * them. The axes list and axisValues run in parallel, one value per source, and must stay the same
 * length.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/math/Mathf.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {
// Calling a helper twice with one name adds two sources: "Horizontal" has keys and a stick, and
// "Fire1" needs a second entry because one source holds at most two positive buttons.
std::vector<InputAxis> DefaultAxes() {
    std::vector<InputAxis> a;
    auto keys = [&](const char* name, KeyCode pos, KeyCode neg, KeyCode altPos, KeyCode altNeg) {
        InputAxis x;
        x.name = name;
        x.positiveButton = pos;
        x.negativeButton = neg;
        x.altPositiveButton = altPos;
        x.altNegativeButton = altNeg;
        // Far below the default 0.19, because a key axis grows in small steps from its stored
        // value. At 60 frames a second the first step is 3 / 60 = 0.05; a dead zone of 0.19 would
        // put it back to 0 each frame and the axis would never move.
        x.dead = 0.001f;
        a.push_back(x);
    };
    auto stick = [&](const char* name, GamepadAxis axis) {
        InputAxis x;
        x.name = name;
        x.kind = InputAxis::Kind::GamepadAxis;
        x.axis = axis;
        // Full deflection should read 1, not the struct's default of 3.
        x.sensitivity = 1;
        a.push_back(x);
    };
    auto mouse = [&](const char* name, InputAxis::Kind kind, float sensitivity) {
        InputAxis x;
        x.name = name;
        x.kind = kind;
        x.sensitivity = sensitivity;
        x.dead = 0;
        a.push_back(x);
    };
    keys("Horizontal", KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::D, KeyCode::A);
    keys("Vertical", KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::W, KeyCode::S);
    stick("Horizontal", GamepadAxis::LeftX);
    stick("Vertical", GamepadAxis::LeftY);
    mouse("Mouse X", InputAxis::Kind::MouseX, 0.1f);
    mouse("Mouse Y", InputAxis::Kind::MouseY, 0.1f);
    mouse("Mouse ScrollWheel", InputAxis::Kind::MouseScroll, 0.1f);
    keys("Fire1", KeyCode::LeftControl, KeyCode::None, KeyCode::Mouse0, KeyCode::None);
    keys("Fire1", KeyCode::JoystickButton0, KeyCode::None, KeyCode::None, KeyCode::None);
    keys("Jump", KeyCode::Space, KeyCode::None, KeyCode::JoystickButton3, KeyCode::None);
    keys("Submit", KeyCode::Return, KeyCode::None, KeyCode::KeypadEnter, KeyCode::None);
    keys("Cancel", KeyCode::Escape, KeyCode::None, KeyCode::JoystickButton1, KeyCode::None);
    return a;
}
} // namespace

// The second static runs Reset once, on first use, so the built-in axes are there before any
// caller sees the state. Reset must not call Get itself, or this initialisation would re-enter.
InputState& InputState::Get() {
    static InputState s;
    static const bool init = (s.Reset(), true);
    (void)init;
    return s;
}

void InputState::Reset() {
    ClearDevices();
    simulateTouches = true;
    axes = DefaultAxes();
    // ClearDevices sized the values for the old axis list, so they are sized again for the new
    // one.
    axisValues.assign(axes.size(), AxisValue{});
}

// Clears held directly instead of through SetKey, so no key reports an "up". The axis list and
// simulateTouches are left alone; queued injected events are lost.
void InputState::ClearDevices() {
    held.fill(false);
    down.fill(false);
    up.fill(false);
    text.clear();
    mouse = mouseDelta = scroll = Vector2::zero();
    // Makes the next mouse position a starting point rather than a movement.
    mouseSeen = false;
    touches.clear();
    realTouches = false;
    gamepad = false;
    pad.fill(0);
    acceleration = Vector3::zero();
    accelerometer = false;
    axisValues.assign(axes.size(), AxisValue{});
    queue_.clear();
}

void InputState::BeginFrame() {
    down.fill(false);
    up.fill(false);
    text.clear();
    mouseDelta = scroll = Vector2::zero();
    // An ended or cancelled touch stays listed through the frame it ended in, so that readers can
    // see it, and goes here. Surviving fingers start as stationary until an event says otherwise.
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                  touches.end());
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero();
    }
}

// Records an edge when the state really changes, so pressing a held key again does nothing. A
// press and release within one frame leave down and up both true and held false, so a quick tap
// isn't lost. Codes at or below 0, or past the table, are ignored.
void InputState::SetKey(KeyCode k, bool isDown) {
    const int i = static_cast<int>(k);
    if (i <= 0 || i >= kKeys) return;
    if (isDown && !held[static_cast<std::size_t>(i)]) down[static_cast<std::size_t>(i)] = true;
    if (!isDown && held[static_cast<std::size_t>(i)]) up[static_cast<std::size_t>(i)] = true;
    held[static_cast<std::size_t>(i)] = isDown;
}

void InputState::TouchEvent(int finger, TouchPhase phase, const Vector2& p, bool real) {
    // Stays set until ClearDevices; while it is set, EndEvents doesn't turn the mouse into a
    // finger.
    if (real) realTouches = true;
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == finger; });
    if (phase == TouchPhase::Began) {
        if (it != touches.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled) {
            // A second "began" for a finger already down: treat it as a move.
            phase = TouchPhase::Moved;
        } else {
            // The finger lifted and landed again within one frame: the new touch replaces the
            // ended one, so an id is listed once.
            if (it != touches.end()) touches.erase(it);
            Touch t;
            t.fingerId = finger;
            // rawPosition keeps the landing point; later events change position alone.
            t.position = t.rawPosition = p;
            t.phase = TouchPhase::Began;
            touches.push_back(t);
            return;
        }
    }
    if (it == touches.end()) return;  // a move or end for a finger that never began
    // Adds up over the frame and must be taken before position is overwritten: moves from x 10 to
    // 14 to 20 give a delta of 10.
    it->deltaPosition += p - it->position;
    it->position = p;
    if (phase == TouchPhase::Moved) {
        // A finger that lands and moves in the same frame still reads Began, so its start isn't
        // missed.
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    } else if (phase == TouchPhase::Stationary) {
        // nothing new
    } else {
        it->phase = phase;
    }
}

void InputState::Apply(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::Key:
        SetKey(e.key, e.down);
        break;
    case InputEvent::Type::MouseButton:
        // The range check keeps a stray index from landing on an unrelated key code.
        if (e.index >= 0 && e.index < 5) SetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + e.index), e.down);
        break;
    case InputEvent::Type::MouseMove: {
        const Vector2 p(e.value.x, e.value.y);
        // The first position has nothing to be compared with: starting at (500, 300) gives no
        // delta, and moving on to (510, 300) gives (10, 0).
        if (mouseSeen) mouseDelta += p - mouse;
        mouse = p;
        mouseSeen = true;
        break;
    }
    case InputEvent::Type::Scroll:
        scroll += Vector2(e.value.x, e.value.y);
        break;
    case InputEvent::Type::Touch:
        // Injected touches count as real too; the simulated finger calls TouchEvent directly from
        // EndEvents.
        TouchEvent(e.index, e.phase, Vector2(e.value.x, e.value.y), true);
        break;
    case InputEvent::Type::GamepadAxis:
        if (e.index >= 0 && e.index < static_cast<int>(GamepadAxis::Count)) pad[static_cast<std::size_t>(e.index)] = Mathf::Clamp(e.value.x, -1.0f, 1.0f);
        break;
    case InputEvent::Type::GamepadButton:
        if (e.index >= 0 && e.index < static_cast<int>(GamepadButton::Count))
            SetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + e.index), e.down);
        break;
    case InputEvent::Type::GamepadConnected:
        gamepad = e.down;
        // No release events will come from a pad that is gone, so its sticks and buttons are let
        // go here. Buttons that were held report an "up".
        if (!gamepad) {
            pad.fill(0);
            for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
                SetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + b), false);
        }
        break;
    case InputEvent::Type::Acceleration:
        acceleration = e.value;
        accelerometer = true;
        break;
    case InputEvent::Type::Text:
        text += e.text;
        break;
    case InputEvent::Type::Focus:
        // Everything is released before Application hears of the change. Regaining focus restores
        // nothing; keys have to be pressed again.
        if (!e.down) ReleaseAll();
        Application::SetFocused(e.down);
        break;
    case InputEvent::Type::LowMemory:
        Application::ReportLowMemory();
        break;
    }
}

void InputState::ReleaseAll() {
    for (int k = 1; k < kKeys; ++k)
        if (held[static_cast<std::size_t>(k)]) SetKey(static_cast<KeyCode>(k), false);
    std::vector<std::pair<int, Vector2>> live;
    for (const Touch& t : touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) live.emplace_back(t.fingerId, t.position);
    // Passing the current flag leaves it unchanged, so cancelling the simulated finger doesn't
    // count as a real touch.
    for (const auto& [finger, at] : live) TouchEvent(finger, TouchPhase::Canceled, at, realTouches);
    pad.fill(0);
}

void InputState::EndEvents(float dt) {
    // The left mouse button as finger 0 while no real finger is on the screen.
    if (simulateTouches && !realTouches) {
        const std::size_t m0 = static_cast<std::size_t>(KeyCode::Mouse0);
        auto live = [&] {
            auto it = std::find_if(touches.begin(), touches.end(), [](const Touch& t) { return t.fingerId == 0; });
            return it != touches.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled;
        };
        // These three run in order so that a click within one frame begins and ends the touch,
        // leaving it Ended. The live check also keeps a finger cancelled by focus loss from being
        // changed to Ended by the button's release.
        if (down[m0] && !live()) TouchEvent(0, TouchPhase::Began, mouse, false);
        if (held[m0] && live() && mouseDelta != Vector2::zero()) TouchEvent(0, TouchPhase::Moved, mouse, false);
        if (up[m0] && live()) TouchEvent(0, TouchPhase::Ended, mouse, false);
    }
    for (Touch& t : touches) t.deltaTime = dt;

    // Axes.
    if (axisValues.size() != axes.size()) axisValues.resize(axes.size());
    auto isHeld = [&](KeyCode k) {
        const int i = static_cast<int>(k);
        return i > 0 && i < kKeys && held[static_cast<std::size_t>(i)];
    };
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const InputAxis& a = axes[i];
        AxisValue& v = axisValues[i];
        const float sign = a.invert ? -1.0f : 1.0f;
        switch (a.kind) {
        case InputAxis::Kind::KeyOrButton: {
            // Opposite directions held together cancel to 0, and the value then falls back at the
            // gravity rate.
            const float target = static_cast<float>((isHeld(a.positiveButton) || isHeld(a.altPositiveButton)) ? 1 : 0) -
                                 static_cast<float>((isHeld(a.negativeButton) || isHeld(a.altNegativeButton)) ? 1 : 0);
            v.raw = target * sign;
            // The stored value includes the inversion; multiplying by the sign again removes it,
            // so the smoothing below works in the keys' own direction.
            float value = v.value * sign;
            if (target != 0) {
                // With a value of 0.6, the opposite key pressed and a 0.02 s frame at sensitivity
                // 3, snapping gives -0.06 this frame; without it the value would creep down to
                // 0.54.
                if (a.snap && value * target < 0) value = 0;
                value = Mathf::MoveTowards(value, target, a.sensitivity * dt);
            } else {
                // At gravity 3, a full 1 takes a third of a second to return to 0.
                value = Mathf::MoveTowards(value, 0, a.gravity * dt);
            }
            v.value = (std::fabs(value) < a.dead ? 0.0f : value) * sign;
            break;
        }
        case InputAxis::Kind::GamepadAxis: {
            // Stick values count only while a pad is connected, so an injected axis needs an
            // injected connection as well.
            float x = gamepad ? pad[static_cast<std::size_t>(a.axis)] : 0.0f;
            // Rescale beyond the dead zone so the value still reaches ±1.
            const float m = std::fabs(x);
            // With a dead zone of 0.19, a stick at 0.595 gives 0.405 / 0.81 = 0.5, and anything up
            // to 0.19 gives 0. The max keeps the divisor from vanishing when the dead zone is
            // close to 1.
            x = m <= a.dead ? 0.0f : Mathf::Sign(x) * (m - a.dead) / std::max(1e-6f, 1.0f - a.dead);
            v.raw = v.value = x * a.sensitivity * sign;
            break;
        }
        case InputAxis::Kind::MouseX:
            // Distance moved this frame, not a speed, so it isn't multiplied by the frame time: 20
            // pixels at 0.1 give 2, beyond the ±1 of key axes.
            v.raw = v.value = mouseDelta.x * a.sensitivity * sign;
            break;
        case InputAxis::Kind::MouseY:
            v.raw = v.value = mouseDelta.y * a.sensitivity * sign;
            break;
        case InputAxis::Kind::MouseScroll:
            // Vertical scrolling alone drives this axis.
            v.raw = v.value = scroll.y * a.sensitivity * sign;
            break;
        }
    }
}

} // namespace engine

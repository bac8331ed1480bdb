/*
 * Feeds the shared InputState once per frame. OnBeginFrame clears last frame's changes, drains the
 * SDL event queue, applies the injected events and then lets the state work out simulated touches
 * and axes; that order must hold. Each SDL event of interest is translated into an InputEvent in
 * engine terms (key codes, bottom-left pixels, g) and goes through Apply, so window and injected
 * input take one path and the event tap sees both. SDL's controller and sensor subsystems start at
 * the first frame that has a window, and the destructor shuts them down.
 */
#include "engine/input/InputModule.h"

#include <SDL.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputState.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Window.h"

namespace engine {

// Game controllers and the accelerometer opened while a window exists.
struct InputModule::Devices {
    // Set at the first poll with a window, before SDL is initialised, so a failure is logged once
    // rather than every frame. The destructor reads it to know whether there is a subsystem to
    // quit.
    bool started = false;
    // Owned handles: closed when the controller is removed, or by the destructor.
    std::vector<SDL_GameController*> pads;
    // Stays null when no accelerometer is found; sensor updates are then ignored.
    SDL_Sensor* accelerometer = nullptr;
};

namespace {

// Letters and digits are cast straight across, which relies on KeyCode giving them their ASCII
// values, as SDL does (SDL reports letter keys in lower case). Other keys need a case here; one
// without a case becomes None, and the caller drops the event.
KeyCode FromSdl(SDL_Keycode k) {
    if (k >= 'a' && k <= 'z') return static_cast<KeyCode>(k);
    if (k >= '0' && k <= '9') return static_cast<KeyCode>(k);
    switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_1: return KeyCode::Keypad1;
    case SDLK_KP_2: return KeyCode::Keypad2;
    case SDLK_KP_3: return KeyCode::Keypad3;
    case SDLK_KP_4: return KeyCode::Keypad4;
    case SDLK_KP_5: return KeyCode::Keypad5;
    case SDLK_KP_6: return KeyCode::Keypad6;
    case SDLK_KP_7: return KeyCode::Keypad7;
    case SDLK_KP_8: return KeyCode::Keypad8;
    case SDLK_KP_9: return KeyCode::Keypad9;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_F1: return KeyCode::F1;
    case SDLK_F2: return KeyCode::F2;
    case SDLK_F3: return KeyCode::F3;
    case SDLK_F4: return KeyCode::F4;
    case SDLK_F5: return KeyCode::F5;
    case SDLK_F6: return KeyCode::F6;
    case SDLK_F7: return KeyCode::F7;
    case SDLK_F8: return KeyCode::F8;
    case SDLK_F9: return KeyCode::F9;
    case SDLK_F10: return KeyCode::F10;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_F12: return KeyCode::F12;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    default: return KeyCode::None;
    }
}

// Window points (top-left origin) to screen pixels (bottom-left origin).
Vector3 ToScreen(const Window& w, float x, float y) {
    // Points and pixels differ on high-density displays. With an 800x600 window and a 1600x1200
    // drawable, both scales are 2, so point (100, 50) becomes (200, 1200 - 100) = (200, 1100). The
    // max keeps a zero-sized window from dividing by zero.
    const float sx = static_cast<float>(w.drawableWidth()) / static_cast<float>(std::max(1, w.width()));
    const float sy = static_cast<float>(w.drawableHeight()) / static_cast<float>(std::max(1, w.height()));
    return {x * sx, static_cast<float>(w.drawableHeight()) - y * sy, 0};
}

// Fields the caller doesn't set keep InputEvent's defaults, such as index 0 and down false.
InputEvent Ev(InputEvent::Type t) {
    InputEvent e;
    e.type = t;
    return e;
}

// The real-clock loop brings window input with it.
[[maybe_unused]] const bool g_inputJoinsTheLoop =
    (MainLoop::AddStartHook([](Engine& engine) { engine.GetOrAddModule<InputModule>(); }), true);

} // namespace

// The state changes first, so a tap that reads Input sees the event's effect already in place.
void InputModule::Apply(InputState& s, const InputEvent& e) {
    s.Apply(e);
    if (eventTap) eventTap(e);
}

// The state is a singleton that outlives modules, so a new module has to clear what the last one
// left. This also empties the injection queue: events must be queued after the module exists to
// survive.
InputModule::InputModule() : devices_(new Devices) { InputState::Get().ClearDevices(); }

InputModule::~InputModule() {
    // Handles are closed before their subsystems are quit, since quitting would invalidate them.
    for (SDL_GameController* p : devices_->pads) SDL_GameControllerClose(p);
    if (devices_->accelerometer) SDL_SensorClose(devices_->accelerometer);
    if (devices_->started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    delete devices_;
}

void InputModule::OnBeginFrame() {
    InputState& s = InputState::Get();
    // Must come before any event is applied, because it wipes the down and up flags, typed text
    // and deltas that this frame's events are about to set.
    s.BeginFrame();
    PollWindowEvents();
    // Injected events, in the order they were made.
    std::vector<InputEvent> pending;
    // Swapping leaves an empty queue behind, so an event injected while these are applied (from
    // the tap, say) waits for the next frame and can't invalidate the loop below.
    pending.swap(s.queue());
    for (const InputEvent& e : pending) Apply(s, e);
    // Runs last because simulated touches and axes depend on the final key, mouse and pad state.
    // Unscaled time keeps axis smoothing independent of the game's time scale.
    s.EndEvents(Time::unscaledDeltaTime());
}

void InputModule::PollWindowEvents() {
    Window* w = Window::Current();
    // Without a window, input comes from injected events alone.
    if (!w) return;
    InputState& s = InputState::Get();
    if (!devices_->started) {
        devices_->started = true;
        // Stops SDL from making finger events out of the mouse. They would count as real touches
        // and switch off the state's own mouse-to-touch simulation.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0)
            Log::Warning("Game controllers and sensors are not available: ", SDL_GetError());
        // Takes the first accelerometer SDL lists. Controllers need no such search: SDL announces
        // those already plugged in with a device-added event.
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                devices_->accelerometer = SDL_SensorOpen(i);
                break;
            }
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            // The rest of the queue is still drained; the break leaves the switch, not the loop.
            if (Engine::HasCurrent()) Engine::Current().Quit();
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) w->RefreshSize();
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                // Losing focus makes the state release everything held, since the matching key-up
                // events would go to another window.
                InputEvent e = Ev(InputEvent::Type::Focus);
                e.down = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                Apply(s, e);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The state ignores a repeat of a held key, but after focus loss has released that key
            // a repeat would look like a new press. Dropping repeats here also keeps them from the
            // tap.
            if (ev.key.repeat) break;
            InputEvent e = Ev(InputEvent::Type::Key);
            e.key = FromSdl(ev.key.keysym.sym);
            e.down = ev.type == SDL_KEYDOWN;
            if (e.key != KeyCode::None) Apply(s, e);
            break;
        }
        case SDL_TEXTINPUT: {
            InputEvent e = Ev(InputEvent::Type::Text);
            e.text = ev.text.text;
            Apply(s, e);
            break;
        }
        case SDL_MOUSEMOTION: {
            // SDL also makes mouse events out of touches. The finger arrives as its own event
            // below, so these copies are skipped; otherwise a tap would press the left mouse
            // button too.
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            InputEvent e = Ev(InputEvent::Type::MouseMove);
            e.value = ToScreen(*w, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            Apply(s, e);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            // The click carries its own position, applied first so that the pointer is where the
            // press happened before the button changes.
            InputEvent move = Ev(InputEvent::Type::MouseMove);
            move.value = ToScreen(*w, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            Apply(s, move);
            InputEvent e = Ev(InputEvent::Type::MouseButton);
            // SDL numbers left 1, middle 2, right 3; ours left 0, right 1, middle 2.
            const int b = ev.button.button;
            // Further buttons shift down by one: SDL's 4 and 5 become 3 and 4, the highest index
            // the state accepts.
            e.index = b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : b - 1;
            e.down = ev.type == SDL_MOUSEBUTTONDOWN;
            Apply(s, e);
            break;
        }
        case SDL_MOUSEWHEEL: {
            InputEvent e = Ev(InputEvent::Type::Scroll);
            // Wheel steps, not pixels; several events in one frame add up in the state.
            e.value = {static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y), 0};
            Apply(s, e);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            InputEvent e = Ev(InputEvent::Type::Touch);
            // SDL's finger ids are 64-bit; keeping the low 31 bits fits them in an int that is
            // never negative.
            e.index = static_cast<int>(ev.tfinger.fingerId & 0x7fffffff);
            e.phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began : ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            // SDL gives fingers as fractions of the window from its top-left corner. In a 1000x800
            // drawable, (0.25, 0.25) becomes (250, 600).
            e.value = {ev.tfinger.x * static_cast<float>(w->drawableWidth()),
                       (1.0f - ev.tfinger.y) * static_cast<float>(w->drawableHeight()), 0};
            Apply(s, e);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index, while in the removal event it is an
            // instance id; that is why removal compares instance ids. A controller that fails to
            // open sends no event.
            if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which)) {
                devices_->pads.push_back(p);
                InputEvent e = Ev(InputEvent::Type::GamepadConnected);
                e.down = true;
                Apply(s, e);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            for (auto it = devices_->pads.begin(); it != devices_->pads.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == ev.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    // Erasing invalidates the iterator, so the loop must end right here.
                    devices_->pads.erase(it);
                    break;
                }
            InputEvent e = Ev(InputEvent::Type::GamepadConnected);
            // Still connected while another pad is open. When the last one goes, the state zeroes
            // the sticks and releases the pad's buttons.
            e.down = !devices_->pads.empty();
            Apply(s, e);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            InputEvent e = Ev(InputEvent::Type::GamepadAxis);
            // SDL's range is -32768 to 32767, so full negative comes out slightly below -1; the
            // state clamps it.
            float v = static_cast<float>(ev.caxis.value) / 32767.0f;
            switch (ev.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: e.index = static_cast<int>(GamepadAxis::LeftX); break;
            // SDL's stick y grows downwards; negating it makes up positive, matching the
            // "Vertical" keys.
            case SDL_CONTROLLER_AXIS_LEFTY: e.index = static_cast<int>(GamepadAxis::LeftY); v = -v; break;
            case SDL_CONTROLLER_AXIS_RIGHTX: e.index = static_cast<int>(GamepadAxis::RightX); break;
            case SDL_CONTROLLER_AXIS_RIGHTY: e.index = static_cast<int>(GamepadAxis::RightY); v = -v; break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: e.index = static_cast<int>(GamepadAxis::LeftTrigger); break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: e.index = static_cast<int>(GamepadAxis::RightTrigger); break;
            // Goes on to the next SDL event. A break would leave just the inner switch and send
            // the value out under index 0.
            default: continue;
            }
            e.value = {v, 0, 0};
            Apply(s, e);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Buttons beyond the engine's own list are dropped.
            if (ev.cbutton.button >= static_cast<int>(GamepadButton::Count)) break;
            InputEvent e = Ev(InputEvent::Type::GamepadButton);
            e.index = ev.cbutton.button;  // SDL's button order is ours
            e.down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            Apply(s, e);
            break;
        }
        // A phone's app going to the background and back, and its memory warnings.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND: {
            // The same event as window focus, so going to the background releases keys and cancels
            // fingers too.
            InputEvent e = Ev(InputEvent::Type::Focus);
            e.down = ev.type == SDL_APP_DIDENTERFOREGROUND;
            Apply(s, e);
            break;
        }
        case SDL_APP_LOWMEMORY:
            Apply(s, Ev(InputEvent::Type::LowMemory));
            break;
        case SDL_SENSORUPDATE:
            if (devices_->accelerometer && ev.sensor.which == SDL_SensorGetInstanceID(devices_->accelerometer)) {
                // SDL reports m/s² pointing away from the ground; ours is g along gravity.
                InputEvent e = Ev(InputEvent::Type::Acceleration);
                // Lying flat face up, SDL reports about (0, 0, 9.81); dividing by standard gravity
                // and flipping the sign gives (0, 0, -1).
                e.value = Vector3(ev.sensor.data[0], ev.sensor.data[1], ev.sensor.data[2]) * (-1.0f / SDL_STANDARD_GRAVITY);
                Apply(s, e);
            }
            break;
        default:
            break;
        }
    }
}

} // namespace engine

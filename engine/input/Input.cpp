/*
 * Answers polls for keys, axes, touches, mouse and gamepad from the shared InputState, and queues
 * injected events. The Inject functions fill an InputEvent and hand it to Push; the polled state
 * does not change until the queue is applied, so an injected press is not visible right away.
 * Mouse and gamepad buttons are read as KeyCodes through GetKey, while named axes and buttons are
 * found by scanning the registered list. One index serves both axes and axisValues, so the two
 * must stay the same length.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputState.h"

namespace engine {

namespace {

InputState& S() { return InputState::Get(); }

// Guards the indexing of held, down and up: codes of zero or below, or from kKeys on, read as not
// pressed.
bool Valid(KeyCode k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < InputState::kKeys; }

const std::unordered_map<std::string, KeyCode>& Names() {
    // Built once, on the first call. Names are lower case because KeyFromName lowers its input
    // before the lookup.
    static const std::unordered_map<std::string, KeyCode> names = [] {
        std::unordered_map<std::string, KeyCode> m = {
            {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab}, {"return", KeyCode::Return}, {"enter", KeyCode::KeypadEnter},
            {"pause", KeyCode::Pause}, {"escape", KeyCode::Escape}, {"space", KeyCode::Space}, {"'", KeyCode::Quote},
            {",", KeyCode::Comma}, {"-", KeyCode::Minus}, {".", KeyCode::Period}, {"/", KeyCode::Slash},
            {";", KeyCode::Semicolon}, {"=", KeyCode::Equals}, {"[", KeyCode::LeftBracket}, {"\\", KeyCode::Backslash},
            {"]", KeyCode::RightBracket}, {"`", KeyCode::BackQuote}, {"delete", KeyCode::Delete},
            {"[.]", KeyCode::KeypadPeriod}, {"[/]", KeyCode::KeypadDivide}, {"[*]", KeyCode::KeypadMultiply},
            {"[-]", KeyCode::KeypadMinus}, {"[+]", KeyCode::KeypadPlus}, {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow},
            {"right", KeyCode::RightArrow}, {"left", KeyCode::LeftArrow}, {"insert", KeyCode::Insert}, {"home", KeyCode::Home},
            {"end", KeyCode::End}, {"page up", KeyCode::PageUp}, {"page down", KeyCode::PageDown},
            {"right shift", KeyCode::RightShift}, {"left shift", KeyCode::LeftShift}, {"right ctrl", KeyCode::RightControl},
            {"left ctrl", KeyCode::LeftControl}, {"right alt", KeyCode::RightAlt}, {"left alt", KeyCode::LeftAlt},
            {"mouse 0", KeyCode::Mouse0}, {"mouse 1", KeyCode::Mouse1}, {"mouse 2", KeyCode::Mouse2},
            {"mouse 3", KeyCode::Mouse3}, {"mouse 4", KeyCode::Mouse4}};
        // Relies on the KeyCodes of letters and digits being equal to their character codes.
        for (char c = 'a'; c <= 'z'; ++c) m[std::string(1, c)] = static_cast<KeyCode>(c);
        for (char c = '0'; c <= '9'; ++c) {
            m[std::string(1, c)] = static_cast<KeyCode>(c);
            // Keypad digits go in brackets: "[7]" becomes Keypad0 + 7, so those codes must be
            // consecutive.
            m["[" + std::string(1, c) + "]"] = static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (c - '0'));
        }
        for (int i = 1; i <= 12; ++i) m["f" + std::to_string(i)] = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i - 1);
        // Fifteen names, 0 to 14, matching the number of GamepadButton values before Count.
        for (int i = 0; i < 15; ++i)
            m["joystick button " + std::to_string(i)] = static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + i);
        return m;
    }();
    return names;
}

KeyCode Named(const std::string& name) {
    const KeyCode k = Input::KeyFromName(name);
    // Logged on each call, so polling an unknown name every frame repeats the error.
    if (k == KeyCode::None) Log::Error("Input key \"", name, "\" is unknown");
    return k;
}

// Queues an event for the next frame; the module that applies it comes with the first one.
void Push(InputEvent e) {
    // Without a current engine the event is still queued, and a later Push made while an engine
    // exists adds the module.
    if (Engine::HasCurrent()) Engine::Current().GetOrAddModule<InputModule>();
    S().queue().push_back(std::move(e));
}

template <typename F> float Strongest(const std::string& name, F&& read) {
    bool found = false;
    float best = 0;
    const auto& axes = S().axes;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        if (axes[i].name != name) continue;
        found = true;
        const float v = read(i);
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    if (!found) Log::Error("Input axis \"", name, "\" is not set up");
    return best;
}

// True as soon as one axis of that name passes the test on either positive button. An axis of
// another kind still counts as found, so such a name reads false without an error.
template <typename F> bool AnyButton(const std::string& name, F&& test) {
    bool found = false;
    for (const InputAxis& a : S().axes) {
        if (a.name != name) continue;
        found = true;
        if (a.kind == InputAxis::Kind::KeyOrButton && (test(a.positiveButton) || test(a.altPositiveButton))) return true;
    }
    if (!found) Log::Error("Input button \"", name, "\" is not set up");
    return false;
}

} // namespace

bool Input::GetKey(KeyCode k) { return Valid(k) && S().held[static_cast<std::size_t>(k)]; }
bool Input::GetKeyDown(KeyCode k) { return Valid(k) && S().down[static_cast<std::size_t>(k)]; }
bool Input::GetKeyUp(KeyCode k) { return Valid(k) && S().up[static_cast<std::size_t>(k)]; }
bool Input::GetKey(const std::string& name) { return GetKey(Named(name)); }
bool Input::GetKeyDown(const std::string& name) { return GetKeyDown(Named(name)); }
bool Input::GetKeyUp(const std::string& name) { return GetKeyUp(Named(name)); }
bool Input::anyKey() { return std::any_of(S().held.begin(), S().held.end(), [](bool b) { return b; }); }
bool Input::anyKeyDown() { return std::any_of(S().down.begin(), S().down.end(), [](bool b) { return b; }); }
const std::string& Input::inputString() { return S().text; }

KeyCode Input::KeyFromName(const std::string& name) {
    std::string n = name;
    // std::tolower needs a value in the unsigned char range, hence the lambda's parameter type.
    // "Left Shift" is looked up as "left shift".
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = Names().find(n);
    return it == Names().end() ? KeyCode::None : it->second;
}

std::string Input::NameOfKey(KeyCode key) {
    for (const auto& [n, k] : Names())
        if (k == key && n != "enter") return n;
    return "";
}

float Input::GetAxis(const std::string& name) {
    return Strongest(name, [](std::size_t i) { return S().axisValues[i].value; });
}

float Input::GetAxisRaw(const std::string& name) {
    return Strongest(name, [](std::size_t i) { return S().axisValues[i].raw; });
}

bool Input::GetButton(const std::string& name) { return AnyButton(name, [](KeyCode k) { return GetKey(k); }); }
bool Input::GetButtonDown(const std::string& name) { return AnyButton(name, [](KeyCode k) { return GetKeyDown(k); }); }
bool Input::GetButtonUp(const std::string& name) { return AnyButton(name, [](KeyCode k) { return GetKeyUp(k); }); }

void Input::RegisterAxis(const InputAxis& axis) {
    if (axis.name.empty()) {
        Log::Error("An input axis needs a name");
        return;
    }
    // A name may be registered repeatedly; each call adds another binding for Strongest and
    // AnyButton to combine. Both lists grow together, or axisValues[i] would no longer belong to
    // axes[i].
    S().axes.push_back(axis);
    S().axisValues.push_back({});
}

bool Input::HasAxis(const std::string& name) {
    // Logs nothing, so it can test a name before GetAxis or GetButton, which report unknown ones.
    return std::any_of(S().axes.begin(), S().axes.end(), [&](const InputAxis& a) { return a.name == name; });
}

void Input::ResetInputAxes() {
    // The registered axes stay and their readings go to zero. Clearing held as well makes GetKey
    // and GetButton read false until a key is marked as held again.
    for (auto& v : S().axisValues) v = {};
    S().held.fill(false);
}

Vector3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::mousePresent() { return S().mouseSeen; }

namespace {
KeyCode MouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }
// Keeps MouseKey within Mouse0 to Mouse4; a larger number could read the state of an unrelated key
// code.
bool MouseOk(int button) { return button >= 0 && button < 5; }
} // namespace

bool Input::GetMouseButton(int b) { return MouseOk(b) && GetKey(MouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return MouseOk(b) && GetKeyDown(MouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return MouseOk(b) && GetKeyUp(MouseKey(b)); }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    // index is a position in the touch list, not a finger id. An invalid one gives a default Touch
    // after the error.
    if (index < 0 || index >= touchCount()) {
        Log::Error("Input touch ", index, " does not exist (", touchCount(), " touches)");
        return Touch{};
    }
    return S().touches[static_cast<std::size_t>(index)];
}

// Refers to the live list, so copy it to keep touches beyond the next change of state.
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::touchSupported() { return S().realTouches; }
bool Input::simulateTouchesWithMouse() { return S().simulateTouches; }
void Input::SetSimulateTouchesWithMouse(bool on) { S().simulateTouches = on; }

bool Input::gamepadConnected() { return S().gamepad; }
float Input::GetGamepadAxis(GamepadAxis axis) {
    const int i = static_cast<int>(axis);
    // Reads 0 without a connected gamepad, or for a value outside the enum, Count included.
    return S().gamepad && i >= 0 && i < static_cast<int>(GamepadAxis::Count) ? S().pad[static_cast<std::size_t>(i)] : 0.0f;
}
bool Input::GetGamepadButton(GamepadButton button) {
    const int i = static_cast<int>(button);
    // Gamepad buttons share the joystick key codes: Start is 6, so this reads the same state as
    // GetKey for JoystickButton0 + 6.
    return i >= 0 && i < static_cast<int>(GamepadButton::Count) &&
           GetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + i));
}

Vector3 Input::acceleration() { return S().acceleration; }
bool Input::accelerometerPresent() { return S().accelerometer; }

void Input::InjectKey(KeyCode key, bool down) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = key;
    e.down = down;
    Push(e);
}

void Input::InjectMouseButton(int button, bool down) {
    InputEvent e;
    e.type = InputEvent::Type::MouseButton;
    e.index = button;
    e.down = down;
    Push(e);
}

void Input::InjectMousePosition(const Vector2& p) {
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.value = {p.x, p.y, 0};
    Push(e);
}

void Input::InjectScroll(const Vector2& d) {
    InputEvent e;
    e.type = InputEvent::Type::Scroll;
    e.value = {d.x, d.y, 0};
    Push(e);
}

void Input::InjectTouch(int fingerId, TouchPhase phase, const Vector2& p) {
    InputEvent e;
    e.type = InputEvent::Type::Touch;
    // index carries the finger id here, while mouse and gamepad events use it for the button or
    // axis number.
    e.index = fingerId;
    e.phase = phase;
    e.value = {p.x, p.y, 0};
    Push(e);
}

void Input::InjectGamepadAxis(GamepadAxis axis, float value) {
    InputEvent e;
    e.type = InputEvent::Type::GamepadAxis;
    e.index = static_cast<int>(axis);
    // The single reading travels in x; the other two components are zero.
    e.value = {value, 0, 0};
    Push(e);
}

void Input::InjectGamepadButton(GamepadButton button, bool down) {
    InputEvent e;
    e.type = InputEvent::Type::GamepadButton;
    e.index = static_cast<int>(button);
    e.down = down;
    Push(e);
}

void Input::InjectGamepadConnected(bool connected) {
    InputEvent e;
    e.type = InputEvent::Type::GamepadConnected;
    // down doubles as the connected flag for this event type.
    e.down = connected;
    Push(e);
}

void Input::InjectAcceleration(const Vector3& g) {
    InputEvent e;
    e.type = InputEvent::Type::Acceleration;
    e.value = g;
    Push(e);
}

void Input::InjectText(const std::string& utf8) {
    InputEvent e;
    e.type = InputEvent::Type::Text;
    // The whole string travels as one event; it is not split into characters here.
    e.text = utf8;
    Push(e);
}

void Input::Reset() { S().Reset(); }

} // namespace engine

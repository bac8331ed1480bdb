/*
 * Turns a JSON play script into a PlayScript and stops at the first problem with a message that
 * says where it is. Load reads the file, resets the result and hands the JSON to Parse, which
 * checks the run-wide values, sends each "steps" entry through ParseStep and each event of each
 * "frames" entry through EventFromJson. Steps name keys, buttons and axes by text and are timed in
 * seconds, while frames hold raw input events with one time delta per frame. EventToJson writes
 * the event form that EventFromJson reads, and both share the name tables below, so the tables and
 * the engine's enums have to change together.
 */
#include "app/PlayScript.h"

#include <cmath>
#include <fstream>

#include "engine/input/Input.h"

using engine::InputEvent;
using nlohmann::json;

namespace {
// The position of a name is what ParseStep stores in the step's index ("A" gives 0, "Start" gives
// 6), so reordering this table changes which button a script presses.
const char* kButtons[] = {"A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder",
                          "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
// As with the buttons, the position is the stored axis index: "LeftTrigger" gives 4.
const char* kAxes[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
// Indexed by the numeric value of InputEvent::Type when writing and cast back to it when reading.
// The order must follow that enum exactly; a type added there without a name here would index past
// the end.
const char* kEventTypes[] = {"key", "mouseButton", "mouseMove", "scroll", "touch", "padAxis", "padButton", "padConnected", "acceleration", "text", "focus", "lowMemory"};
// Settings a script may change (GameData's setters, as the settings screen calls them).
const char* kSettings[] = {"ControlType", "UIScale", "GraphicQuality"};
// Same arrangement for engine::TouchPhase: "Moved" is read as value 1 and written from it.
const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};

// N is deduced from the array, so a table can grow without a separate count. The match is exact
// and case-sensitive, and -1 means not found; callers must test for it before casting or indexing.
template <std::size_t N> int IndexOf(const char* const (&names)[N], const std::string& name) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

// Reads a finite number. A missing optional key succeeds and leaves out untouched, so the caller's
// default survives; a missing required key fails. In either failure why holds the reason, and
// callers add their own range checks afterwards.
bool Number(const json& j, const char* key, double& out, bool required, std::string& why) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) why = std::string("needs \"") + key + "\"";
        return !required;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        why = std::string("\"") + key + "\" must be a number";
        return false;
    }
    out = it->get<double>();
    return true;
}

// Accepts exactly two numbers. Finiteness is tested after narrowing to float because that is the
// value used later, so out may already have been written when this returns false.
bool Point(const json& j, engine::Vector2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Fills one step from its JSON object. The fields common to all kinds are read first, then the
// single kind key selects a branch that sets s.kind and returns. On failure s may be half filled,
// and the caller drops it.
bool ParseStep(const json& j, PlayScript::Step& s, std::string& why) {
    using Kind = PlayScript::Kind;
    if (!j.is_object()) {
        why = "is not an object";
        return false;
    }
    if (!Number(j, "at", s.at, true, why)) return false;
    if (s.at < 0) {
        why = "\"at\" must be 0 or more seconds";
        return false;
    }
    if (!Number(j, "hold", s.hold, false, why)) return false;
    // The contains test tells a negative value written in the script from the default, which stays
    // in place when "hold" is absent.
    if (j.contains("hold") && s.hold < 0) {
        why = "\"hold\" must be 0 or more seconds";
        return false;
    }
    if (auto d = j.find("down"); d != j.end()) {
        if (!d->is_boolean()) {
            why = "\"down\" must be true or false";
            return false;
        }
        s.down = d->get<bool>();
    }
    // The branches below each return on the first key they find, so two kinds in one entry would
    // silently lose one. Counting first prevents that: "click" together with "mark" counts 2 and
    // is refused, and an entry with only "at" counts 0. A new kind needs an entry in this list as
    // well as its own branch.
    int kinds = 0;
    for (const char* k : {"click", "touch", "key", "button", "axis", "tilt", "focus", "lowMemory", "setting", "mark", "expect"})
        kinds += j.contains(k) ? 1 : 0;
    if (kinds != 1) {
        why = "needs exactly one of \"click\", \"touch\", \"key\", \"button\", \"axis\", \"tilt\", \"focus\", \"lowMemory\", "
              "\"setting\", \"mark\", \"expect\"";
        return false;
    }
    if (auto it = j.find("tilt"); it != j.end()) {
        s.kind = Kind::Tilt;
        bool ok = it->is_array() && it->size() == 3;
        // The running ok ends the loop at the first bad component and keeps a value that is not an
        // array of three from being indexed at all.
        for (std::size_t i = 0; ok && i < 3; ++i) ok = (*it)[i].is_number() && std::isfinite((*it)[i].get<double>()) && std::abs((*it)[i].get<double>()) <= 4;
        if (!ok) {
            why = "\"tilt\" needs an acceleration [x, y, z] in g, each within 4";
            return false;
        }
        s.tilt = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        return true;
    }
    if (auto it = j.find("focus"); it != j.end()) {
        s.kind = Kind::Focus;
        if (!it->is_boolean()) {
            why = "\"focus\" must be true or false";
            return false;
        }
        // Focus keeps its state in the same field as "down", so its own value replaces one given
        // by a separate "down" key.
        s.down = it->get<bool>();
        return true;
    }
    if (auto it = j.find("lowMemory"); it != j.end()) {
        s.kind = Kind::LowMemory;
        // Only true is accepted: the entry is a one-time signal with no opposite state, so false
        // would have no meaning.
        if (!it->is_boolean() || !it->get<bool>()) {
            why = "\"lowMemory\" must be true";
            return false;
        }
        return true;
    }
    if (auto it = j.find("setting"); it != j.end()) {
        s.kind = Kind::Setting;
        // The size test comes before begin() is used, so there is exactly one name and value pair
        // to look at. The name must match the table's spelling.
        if (!it->is_object() || it->size() != 1 || IndexOf(kSettings, it->begin().key()) < 0 || !it->begin().value().is_number() ||
            !std::isfinite(it->begin().value().get<double>())) {
            why = "\"setting\" needs one setting and its number: {\"ControlType\": 0 to 2}, {\"UIScale\": scale} or "
                  "{\"GraphicQuality\": 0 to 3}";
            return false;
        }
        s.label = it->begin().key();
        s.value = it->begin().value().get<float>();
        return true;
    }
    for (const char* k : {"click", "touch"}) {
        auto it = j.find(k);
        if (it == j.end()) continue;
        s.kind = std::string(k) == "click" ? Kind::Click : Kind::Touch;
        // A non-empty string is a target to look up and an array is a fixed position, with
        // hasPoint telling the two apart. An empty string falls through to Point, which refuses it
        // because it is not an array.
        if (it->is_string() && !it->get<std::string>().empty()) s.target = it->get<std::string>();
        else if (Point(*it, s.point)) s.hasPoint = true;
        else {
            why = std::string("\"") + k + "\" needs an element path or name, or a point [x, y]";
            return false;
        }
        // A negative hold given in the script was refused earlier, so a negative one here means
        // the key was absent. A click may omit it, a touch may not.
        if (s.kind == Kind::Touch && s.hold < 0) {
            why = "\"touch\" needs \"hold\" seconds";
            return false;
        }
        return true;
    }
    if (auto it = j.find("key"); it != j.end()) {
        s.kind = Kind::Key;
        // KeyCode::None serves as the failure value for both a non-string and a name the engine
        // does not know, so one test covers the two cases.
        s.key = it->is_string() ? engine::Input::KeyFromName(it->get<std::string>()) : engine::KeyCode::None;
        if (s.key == engine::KeyCode::None) {
            why = "unknown key " + it->dump() + " (input names: \"w\", \"space\", \"escape\", \"up\"...)";
            return false;
        }
        return true;
    }
    if (auto it = j.find("button"); it != j.end()) {
        s.kind = Kind::Button;
        s.index = it->is_string() ? IndexOf(kButtons, it->get<std::string>()) : -1;
        if (s.index < 0) {
            why = "unknown gamepad button " + it->dump() + " (A, B, X, Y, Back, Guide, Start, ...)";
            return false;
        }
        return true;
    }
    if (auto it = j.find("axis"); it != j.end()) {
        s.kind = Kind::Axis;
        s.index = it->is_string() ? IndexOf(kAxes, it->get<std::string>()) : -1;
        if (s.index < 0) {
            why = "unknown gamepad axis " + it->dump() + " (LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)";
            return false;
        }
        // Read as a double through Number and range-checked before narrowing. The value is
        // required, since an axis has no natural default position.
        double v = 0;
        if (!Number(j, "value", v, true, why)) return false;
        if (v < -1 || v > 1) {
            why = "\"value\" must lie in [-1, 1]";
            return false;
        }
        s.value = static_cast<float>(v);
        return true;
    }
    if (auto it = j.find("mark"); it != j.end()) {
        s.kind = Kind::Mark;
        if (!it->is_string()) {
            why = "\"mark\" needs a label";
            return false;
        }
        s.label = it->get<std::string>();
        return true;
    }
    // Reached only for "expect": exactly one kind key is present and every other kind has returned
    // above. That matters because operator[] on a const JSON object needs the key to exist.
    const json& e = j["expect"];
    s.kind = Kind::Expect;
    if (!e.is_object() || e.empty()) {
        why = "\"expect\" needs an object of checks";
        return false;
    }
    static const char* known[] = {"scene", "state", "mode", "popups", "noPopups", "timeScale", "minSpeed", "maxSpeed", "minDamage", "maxDamage", "car", "notification",
                                  "stored", "minStored", "mission", "shown", "hidden", "text", "applied", "currentScene", "currentSpawn",
                                  "currentCar"};
    // Only the names of the checks are verified, so a misspelt one stops the script at load time.
    // Their values are kept as JSON in s.expect. A new check has to be added to the list above.
    for (auto it = e.begin(); it != e.end(); ++it)
        if (IndexOf(known, it.key()) < 0) {
            why = "\"expect\" has an unknown check \"" + it.key() + "\"";
            return false;
        }
    s.expect = e;
    return true;
}
} // namespace

// Writes only the fields that matter for the event's type. Keys are stored as numeric codes here,
// unlike the names used in steps, so a recording depends on the KeyCode values staying the same.
json PlayScript::EventToJson(const InputEvent& e) {
    json j;
    j["type"] = kEventTypes[static_cast<int>(e.type)];
    switch (e.type) {
    case InputEvent::Type::Key: j["key"] = static_cast<int>(e.key); j["down"] = e.down; break;
    case InputEvent::Type::MouseButton:
    case InputEvent::Type::GamepadButton: j["index"] = e.index; j["down"] = e.down; break;
    case InputEvent::Type::GamepadConnected: j["down"] = e.down; break;
    case InputEvent::Type::Touch:
        j["index"] = e.index;
        j["phase"] = kPhases[static_cast<int>(e.phase)];
        j["value"] = {e.value.x, e.value.y};
        break;
    // A one-element list keeps "value" an array for every type; the reader fills the missing
    // components with 0.
    case InputEvent::Type::GamepadAxis: j["index"] = e.index; j["value"] = {e.value.x}; break;
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::Scroll: j["value"] = {e.value.x, e.value.y}; break;
    case InputEvent::Type::Acceleration: j["value"] = {e.value.x, e.value.y, e.value.z}; break;
    case InputEvent::Type::Text: j["text"] = e.text; break;
    case InputEvent::Type::Focus: j["down"] = e.down; break;
    case InputEvent::Type::LowMemory: break;
    }
    return j;
}

// Inverse of EventToJson. Optional fields of the wrong JSON type are mostly skipped and keep their
// default, and the checks at the end catch the cases where the event type cannot do without the
// field.
bool PlayScript::EventFromJson(const json& j, InputEvent& e, std::string& why) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        why = "an event needs a \"type\"";
        return false;
    }
    const int type = IndexOf(kEventTypes, j["type"].get<std::string>());
    if (type < 0) {
        why = "unknown event type " + j["type"].dump();
        return false;
    }
    // Clears whatever the caller's event held, so fields absent from the JSON have default values.
    e = InputEvent{};
    e.type = static_cast<InputEvent::Type>(type);
    if (auto it = j.find("key"); it != j.end() && it->is_number_integer()) {
        const int k = it->get<int>();
        // The range is tested before the cast so that e.key is a real key code: 1 up to Count - 1.
        if (k <= 0 || k >= static_cast<int>(engine::KeyCode::Count)) {
            why = "key code out of range";
            return false;
        }
        e.key = static_cast<engine::KeyCode>(k);
    }
    if (auto it = j.find("index"); it != j.end() && it->is_number_integer()) e.index = it->get<int>();
    if (auto it = j.find("down"); it != j.end() && it->is_boolean()) e.down = it->get<bool>();
    if (auto it = j.find("phase"); it != j.end() && it->is_string()) {
        const int p = IndexOf(kPhases, it->get<std::string>());
        if (p < 0) {
            why = "unknown touch phase " + it->dump();
            return false;
        }
        e.phase = static_cast<engine::TouchPhase>(p);
    }
    if (auto it = j.find("value"); it != j.end()) {
        if (!it->is_array() || it->empty() || it->size() > 3) {
            why = "\"value\" must be a list of 1 to 3 numbers";
            return false;
        }
        // Starts at zero so short lists are padded: [120, 45] becomes (120, 45, 0) and an axis
        // value [0.5] becomes (0.5, 0, 0).
        float v[3] = {0, 0, 0};
        for (std::size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_number()) {
                why = "\"value\" must hold numbers";
                return false;
            }
            v[i] = (*it)[i].get<float>();
        }
        e.value = {v[0], v[1], v[2]};
    }
    if (auto it = j.find("text"); it != j.end() && it->is_string()) e.text = it->get<std::string>();
    // Also catches a "key" written as text, since the integer test above skipped it and left None.
    if (e.type == InputEvent::Type::Key && e.key == engine::KeyCode::None) {
        why = "a key event needs a key code";
        return false;
    }
    if ((e.type == InputEvent::Type::GamepadButton && (e.index < 0 || e.index >= static_cast<int>(engine::GamepadButton::Count))) ||
        (e.type == InputEvent::Type::GamepadAxis && (e.index < 0 || e.index >= static_cast<int>(engine::GamepadAxis::Count)))) {
        why = "gamepad index out of range";
        return false;
    }
    return true;
}

// Adds to out rather than clearing it, so out should be freshly constructed, as Load does. Values
// absent from the JSON keep the defaults out came with. After a failure out may hold the parts
// read so far.
bool PlayScript::Parse(const json& j, PlayScript& out, std::string& error) {
    if (!j.is_object()) {
        error = "a play script is a JSON object";
        return false;
    }
    std::string why;
    // The range test also runs on the default when the key is absent. An empty why means the
    // number was readable but out of range, otherwise Number's own message is passed on.
    if (!Number(j, "frameTime", out.frameTime, false, why) || !(out.frameTime > 0 && out.frameTime <= 0.25)) {
        error = why.empty() ? "\"frameTime\" must lie in (0, 0.25] seconds" : why;
        return false;
    }
    // Zero is refused only when written in the script; Length treats a duration that is not above
    // 0 as not set.
    if (!Number(j, "duration", out.duration, false, why) || (j.contains("duration") && out.duration <= 0)) {
        error = why.empty() ? "\"duration\" must be above 0 seconds" : why;
        return false;
    }
    if (auto w = j.find("window"); w != j.end()) {
        engine::Vector2 size;
        if (!Point(*w, size) || size.x < 64 || size.y < 64 || size.x > 8192 || size.y > 8192) {
            error = "\"window\" must be [width, height] in pixels, 64 to 8192";
            return false;
        }
        // Fractions are cut off: a width of 1280.7 becomes 1280.
        out.width = static_cast<int>(size.x);
        out.height = static_cast<int>(size.y);
    }
    if (auto a = j.find("safeArea"); a != j.end()) {
        bool ok = a->is_array() && a->size() == 4;
        for (std::size_t i = 0; ok && i < 4; ++i) ok = (*a)[i].is_number() && (*a)[i].get<double>() >= 0 && (*a)[i].get<double>() <= 2000;
        if (!ok) {
            error = "\"safeArea\" must be [left, top, right, bottom] insets in pixels, 0 to 2000";
            return false;
        }
        for (std::size_t i = 0; i < 4; ++i) out.safeArea[i] = (*a)[i].get<float>();
    }
    if (auto st = j.find("steps"); st != j.end()) {
        if (!st->is_array()) {
            error = "\"steps\" must be a list";
            return false;
        }
        for (std::size_t i = 0; i < st->size(); ++i) {
            Step s;
            // Keeps the position in the "steps" list, the same number the error message below
            // uses, so a step can still be traced to its entry later.
            s.entry = static_cast<int>(i);
            if (!ParseStep((*st)[i], s, why)) {
                error = "steps[" + std::to_string(i) + "] " + why + ": " + (*st)[i].dump();
                return false;
            }
            out.steps.push_back(std::move(s));
        }
    }
    if (auto fr = j.find("frames"); fr != j.end()) {
        if (!fr->is_array()) {
            error = "\"frames\" must be a list";
            return false;
        }
        for (std::size_t i = 0; i < fr->size(); ++i) {
            const json& f = (*fr)[i];
            Frame frame;
            // Number runs first so the range test sees a value that was read. A dt of 0 is
            // allowed, unlike frameTime. The message is the same for a missing, non-numeric or
            // out-of-range value.
            if (!f.is_object() || !Number(f, "dt", frame.dt, true, why) || !(frame.dt >= 0 && frame.dt <= 1)) {
                error = "frames[" + std::to_string(i) + "] needs \"dt\" in [0, 1] seconds";
                return false;
            }
            if (auto ev = f.find("events"); ev != f.end()) {
                if (!ev->is_array()) {
                    error = "frames[" + std::to_string(i) + "].events must be a list";
                    return false;
                }
                for (std::size_t k = 0; k < ev->size(); ++k) {
                    InputEvent e;
                    if (!EventFromJson((*ev)[k], e, why)) {
                        error = "frames[" + std::to_string(i) + "].events[" + std::to_string(k) + "] " + why;
                        return false;
                    }
                    frame.events.push_back(std::move(e));
                }
            }
            out.frames.push_back(std::move(frame));
        }
    }
    // Empty lists count the same as absent ones, so a script has at least one step or one frame.
    if (out.steps.empty() && out.frames.empty()) {
        error = "the script has no \"steps\" and no \"frames\"";
        return false;
    }
    return true;
}

bool PlayScript::Load(const std::string& path, PlayScript& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // The last argument turns exceptions off, so malformed text gives a discarded value to test
    // instead of a throw.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        error = path + " is not valid JSON";
        return false;
    }
    // Done only after the text parsed, so an unreadable or malformed file leaves the caller's
    // script as it was. It also removes steps and frames from an earlier load, which Parse would
    // otherwise add to.
    out = PlayScript{};
    out.file = path;
    if (!Parse(j, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Seconds the script runs, from the first source that applies: the explicit duration, then the sum
// of the frame deltas, then the steps. When frames exist, the step times do not extend the result.
double PlayScript::Length() const {
    if (duration > 0) return duration;
    if (!frames.empty()) {
        double t = 0;
        for (const Frame& f : frames) t += f.dt;
        return t;
    }
    double last = 0;
    // An absent hold is negative and is raised to 0, so it cannot pull the end before the step's
    // own time. With steps at 2 held for 0.5 and at 3 without hold, last goes to 2.5, then 3, and
    // the result is 4 with the extra second at the end.
    for (const Step& s : steps) last = std::max(last, s.at + std::max(0.0, s.hold));
    return last + 1.0;
}

#pragma once
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/InputState.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// A play script: timed input into the real game from boot. Times are seconds of real time since
// boot (the sum of frame times), so a pause does not shift them. File form (JSON):
//   {"frameTime": 0.0166667, "window": [1280, 720], "duration": 30,
//    "safeArea": [88, 0, 88, 24],                         insets a phone reports: left, top, right, bottom px
//    "steps": [
//      {"at": 1.0, "click": "popupMain/Play"},            UI element by object path or name
//      {"at": 2.0, "click": [640, 360]},                  screen point, pixels from the bottom-left
//      {"at": 3.0, "touch": "HUD/Pedals/Gas", "hold": 2}, pressed for 2 s (a finger per step)
//      {"at": 3.0, "key": "w", "hold": 2.5},              key by input name; "hold" or "down": true/false
//      {"at": 3.0, "button": "A", "hold": 0.2},           gamepad button
//      {"at": 3.0, "axis": "LeftX", "value": -1, "hold": 1},
//      {"at": 3.0, "tilt": [0.3, 0, -0.95], "hold": 2},   the accelerometer in g (level after the hold)
//      {"at": 3.0, "focus": false},                       the app loses (true: gets back) the focus
//      {"at": 3.0, "lowMemory": true},                    the system's low-memory warning
//      {"at": 3.0, "setting": {"ControlType": 2}},        a setting changed as the settings screen does
//                                                         (ControlType, UIScale, GraphicQuality)
//      {"at": 4.0, "mark": "after the crash"},            a report entry
//      {"at": 4.0, "expect": {"scene": "GridMap1", "state": "Playmode", "mode": "Free",
//                             "popups": ["popupPause"], "noPopups": ["popupMain"], "timeScale": 0,
//                             "minSpeed": 5, "maxSpeed": 1, "minDamage": 0.01, "maxDamage": 0.5,
//                             "car": true, "notification": "later version"}}]}
// Speeds are m/s; damage is the largest distance a node of the driven car moved from its rest
// place (m); "notification" is part of the text of one on screen or queued.
// "currentScene", "currentSpawn", "currentCar": the session's choices. Progress checks:
// "stored": {"Mission0_Stars": 3} (the stored values, exact), "minStored": {"TotalExp": 500};
// "mission": {"stars": 3, "won": true, "over": true} (the mission being played); "shown" /
// "hidden": [element paths]; "text": {"element path": "part of its text"}; "applied":
// {"shadows": true, "qualityLevel": 2, "mixerDb": -6, "farClip": 650, "frameRateCap": 60,
// "gravity": 9.81} (the settings in effect; numbers within 0.05).
// A recorded script adds "frames": [{"dt": seconds, "events": [...]}, ...], the exact frame times
// and input events of a session; it is replayed frame by frame.
struct PlayScript {
    enum class Kind { Click, Touch, Key, Button, Axis, Tilt, Focus, LowMemory, Setting, Mark, Expect };
    struct Step {
        int entry = 0;          // position in "steps", for messages
        double at = 0;
        Kind kind = Kind::Mark;
        std::string target;     // element path or name (Click, Touch)
        bool hasPoint = false;
        engine::Vector2 point;  // screen point (Click, Touch)
        engine::KeyCode key = engine::KeyCode::None;
        int index = 0;          // gamepad button or axis
        float value = 0;        // axis value, setting value
        engine::Vector3 tilt;   // acceleration in g (Tilt)
        double hold = -1;       // seconds until release; -1: no release
        bool down = true;       // Key/Button without hold: press or release
        std::string label;      // Mark; the setting's name (Setting)
        nlohmann::json expect;  // Expect
    };
    struct Frame {
        double dt = 0;
        std::vector<engine::InputEvent> events;
    };

    std::string file;
    double frameTime = 1.0 / 60.0;
    int width = 1280, height = 720;
    std::array<float, 4> safeArea{};  // left, top, right, bottom insets in pixels
    double duration = -1;  // -1: one second after the last step, or the recorded frames
    std::vector<Step> steps;
    std::vector<Frame> frames;

    // Reads and checks a script; false with a message naming the entry that is wrong.
    static bool Load(const std::string& path, PlayScript& out, std::string& error);
    static bool Parse(const nlohmann::json& j, PlayScript& out, std::string& error);
    // Seconds the script runs.
    double Length() const;

    // Input events as script JSON and back (recorded frames).
    static nlohmann::json EventToJson(const engine::InputEvent& e);
    static bool EventFromJson(const nlohmann::json& j, engine::InputEvent& e, std::string& error);
};

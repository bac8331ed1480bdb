#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

// Free ride by script: loads a map scene in the play state with a chosen catalogue car and spawn
// point, then plays timed input into it: keys held and let go (the play group's keyboard provider
// drives the car, "v" changes camera, "b" looks back), camera drags, and the in-game car actions
// (respawn, replace, extra car, change car, sit in a car). It samples the driven car and the
// camera, takes screenshots when asked (with a picture) and reports what happened.
//
// Script file (JSON):
//   {"name": "gridmap1_tour", "map": "GridMap1", "car": 0, "spawn": 1, "duration": 12,
//    "frameTime": 0.0166667,
//    "events": [{"t": 0, "press": ["w"]}, {"t": 3, "release": ["w"], "press": ["s"]},
//               {"t": 4, "action": "respawn"}, {"t": 5, "action": "extraCar", "car": 2},
//               {"t": 6, "action": "changeCar"}, {"t": 6.5, "action": "drag", "x": 0.4, "y": 0.1},
//               {"t": 7, "action": "sitIn", "index": 0}, {"t": 8, "screenshot": "chase"}]}
// "car" (catalogue index) and "spawn" default to 0, "frameTime" to 1/60 s. Actions: "respawn",
// "replace" (with "car"), "extraCar" (optional "car"), "changeCar", "sitIn" ("index" of a
// spawned car), "changeCamera", "resetCamera", "drag" ("x", "y": the two-float drag), "resetOrbit",
// "closeHelp" (closes the keyboard help as its close button does).
class FreeRide {
public:
    struct Event {
        double t = 0;
        std::vector<std::string> press, release;
        std::string action;
        int car = -1;
        int index = -1;
        float x = 0, y = 0;
        std::string screenshot;  // file name (no folders) of a PNG to take after the frame
    };
    struct Script {
        std::string name;
        std::string map;
        int car = 0;
        int spawn = 0;
        double duration = 10;
        double frameTime = 1.0 / 60.0;
        std::vector<Event> events;  // in time order
    };
    // The driven car and the camera at one moment.
    struct Sample {
        double t = 0;
        int cars = 0;
        int drivenIndex = -1;
        std::string drivenName;
        engine::Vector3 carPosition{};
        float speedKmh = 0;
        std::string cameraMode;
        engine::Vector3 cameraPosition{};
        float cameraDistance = 0;       // m from the driven car
        bool cameraOnDrivenCar = false; // the camera's target is the driven car
        float fieldOfView = 0;
    };
    struct Report {
        std::string script;
        std::string map;
        std::vector<std::string> log;       // what each event did, with its time
        std::vector<Sample> samples;        // every 0.25 s and after every event
        std::vector<std::string> screenshots;
        float maxSpeedKmh = 0;
        float maxHeight = 0;                // m, highest the driven car's body went above its spawn
    };

    static bool Parse(const nlohmann::json& doc, const std::string& file, Script& out);
    static bool Load(const std::string& path, Script& out);

    // Puts the running engine into free ride on the map: the session in the play state with the
    // car and spawn point, the map scene loaded. When the scene brings no scene-flow selector,
    // the play group is set up here (spawn points handed to the spawner, play group on, menu and
    // garage groups gone). False (logged) when the map cannot be loaded.
    static bool EnterPlay(const std::string& map, int car, int spawn);

    // Runs the script in the running engine. Screenshots go to shotsDir and need a renderer with
    // pictures (a missing picture fails the run); with no shotsDir they are skipped. False when
    // the map did not load, no car appeared or a screenshot failed.
    static bool Run(const Script& script, const std::string& shotsDir, Report& report);
    static nlohmann::json ToJson(const Report& report);
    // The command-line run: 0 on success, 1 for a bad script or a failed run, 3 when the report
    // cannot be written.
    static int RunFile(const std::string& scriptPath, const std::string& reportPath, const std::string& shotsDir);
};

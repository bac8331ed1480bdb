#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/lab/EffectsReport.h"
#include "game/lab/PartsReport.h"
#include "game/lab/ScenarioDriver.h"

namespace engine {
class SceneObject;
}

// The crash lab: builds a scripted scene from a scenario file (static boxes and cars with their
// templates, placements and speeds), steps it headless and reports what happened to each car.
//
// Scenario file (JSON):
//   {"name": "wall_15", "fixedStep": 0.02, "duration": 2.0, "gravity": [0, -9.81, 0],
//    "boxes": [{"name": "ground", "position": [0, -0.5, 0], "size": [200, 1, 200], "rotation": [0, 0, 0]}],
//    "cars": [{"name": "A", "template": "CarTemplates/Hatch", "position": [0, 0.62, 0], "yaw": 0,
//              "speed": 15}]}
// "fixedStep" (s, 0.001 to 0.1, default 0.02), "gravity" (m/s², default (0, -9.81, 0)), "camera"
// (the view of its pictures, default "wide"; see CameraViews), "boxes", a box's "name" and
// "rotation" (Euler degrees) and a car's "name", "yaw" (degrees about up) and its speed are
// optional; "duration" is up to 600 s, with at most 16 cars and 1000 boxes. A car moves either with "speed" (m/s along its heading) or "velocity"
// (m/s, world). A car's "gearbox" ("Automatic", the default, or "Manual") and "inputs", its
// driver over time, are optional:
//   "inputs": [{"t": 0, "throttle": 1}, {"t": 4, "throttle": 0, "brake": 0.8, "steer": -0.5},
//              {"t": 6, "handbrake": 1, "gear": -1}]
// Each entry takes effect at its time "t" (s from the start) and holds until the next; a value it
// does not give carries over (all start at 0). throttle, brake and handbrake are in [0, 1], steer
// in [-1, 1] (positive right); "gear" asks for a gear at that moment (-1 reverse, 0 neutral,
// 1 and up). Without inputs a car rolls with no one at the controls.
class ScenarioRunner {
public:
    // What a scenario may ask for: larger runs would take hours or step nothing honestly.
    static constexpr double kMinFixedStep = 0.001;  // s
    static constexpr double kMaxFixedStep = 0.1;    // s, below the engine's frame clamp
    static constexpr double kMaxDuration = 600;     // s simulated
    static constexpr std::size_t kMaxCars = 16;
    static constexpr std::size_t kMaxBoxes = 1000;
    static constexpr std::size_t kMaxInputs = 10000;  // entries in one car's driver script
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

    struct Box {
        std::string name = "box";
        engine::Vector3 position{};
        engine::Vector3 size{1, 1, 1};
        engine::Vector3 rotation{};  // Euler degrees
    };
    struct Car {
        std::string name;
        std::string templatePath;  // resource path, e.g. "CarTemplates/Hatch"
        engine::Vector3 position{};
        float yaw = 0;             // degrees about up
        engine::Vector3 velocity{};  // world m/s at the start
        nlohmann::json inputs = nlohmann::json::array();  // the driver's script, as in the file
        bool manualGearbox = false;
        // Set by code only, never read from a file: a bare rigid body without nodes may stand in
        // for a car (the benchmarks' reference for what the nodes cost).
        bool plainBody = false;
    };
    struct Scenario {
        std::string name;
        float fixedStep = 0.02f;
        float duration = 0;
        engine::Vector3 gravity{0, -9.81f, 0};
        std::vector<Box> boxes;
        std::vector<Car> cars;
        std::string camera;  // the view its pictures take unless told otherwise (see CameraViews); empty: "wide"
    };

    // Damage of one node: its undamaged node-local position and how far its rest position moved.
    struct NodeReport {
        std::string name;
        engine::Vector3 initialPos{};
        float displacement = 0;  // m, |rest position - undamaged anchor|
    };
    struct CarReport {
        std::string name;
        std::string templatePath;
        int nodes = 0;
        int beams = 0;
        int beamsShrunk = 0;          // beams whose rest length shrank
        float maxDisplacement = 0;    // m, largest rest-position move of a node
        float meanDisplacement = 0;   // m, mean over the nodes
        std::int64_t solverSteps = 0; // beam solver steps run
        int contactStarts = 0;        // contact starts on the car's nodes
        engine::Vector3 position{};   // car body at the end (world)
        engine::Vector3 velocity{};   // car body at the end (world m/s)
        // Driving (cars with a vehicle controller): speed at the end and the highest, gear and
        // engine rpm at the end, wheels on the ground at the end.
        float speed = 0;
        float maxSpeed = 0;
        int gear = 0;
        float engineRpm = 0;
        int groundedWheels = 0;
        // The crash itself: the car body's peak deceleration (largest velocity change over one
        // physics step) and the kinetic energy of the car (body and nodes) the run took away.
        float peakDeceleration = 0;  // g (9.81 m/s²)
        float crashEnergy = 0;       // J
        // Visible damage: skin points, the largest move of a skin point and of a body vertex from
        // its undamaged place (m, car frame), and the collision hull's vertices (0 while it is off).
        int skinPoints = 0;
        float maxSkinPointMove = 0;
        float maxBodyVertexMove = 0;
        int hullVertices = 0;
        std::vector<NodeReport> nodeDamage;
        PartsReport parts;            // what swayed, came off or broke
        EffectsReport effects;        // engine smoke and fire, sparks
    };
    struct Report {
        std::string scenario;
        double simulatedSeconds = 0;
        double wallSeconds = 0;
        std::int64_t physicsSteps = 0;
        std::vector<CarReport> cars;
    };

    // The views a scenario's pictures can take: "wide", "close", "front", "side", "rear".
    static const std::vector<std::string>& CameraViews();

    // Reads a scenario from JSON; false when something is wrong, with every problem logged as
    // an error naming the field ("cars[1].speed: expected a number").
    static bool Parse(const nlohmann::json& doc, const std::string& file, Scenario& out);
    // A car's "inputs" list as complete entries in time order (see above); false when an entry is
    // wrong, each problem logged with its field under `where` ("cars[0].inputs").
    static bool ReadInputs(const nlohmann::json& inputs, const std::string& where, const std::string& file,
                           std::vector<ScenarioDriver::Input>& out);
    // Reads a scenario file from disk (any path); false, logged, when it is missing or bad.
    static bool Load(const std::string& path, Scenario& out);

    // Builds the scenario in the running engine's active scene (cars' templates must load),
    // runs it for its duration at one physics step per frame and fills the report. False when
    // the scene could not be built (logged). The built objects stay in the scene.
    static bool Run(const Scenario& scenario, Report& report);

    // The command-line run: loads the scenario file, runs it in the running engine, prints a
    // summary and writes the report (when reportPath is not empty). 0 on success, 1 for a bad
    // scenario or a scene that could not be built or run, 2 when the report path is the scenario,
    // 3 when the report cannot be written (an existing report is then left as it was).
    static int RunFile(const std::string& scenarioPath, const std::string& reportPath);
    // True (logged) when the report path names the scenario file itself.
    static bool ReportWouldOverwrite(const std::string& scenarioPath, const std::string& reportPath);
    // The same for a scenario already loaded: 0 on success, 1 when the scene could not be built, 3
    // when the report cannot be written.
    static int RunAndReport(const Scenario& scenario, const std::string& reportPath);

    // The report as JSON (what --report writes).
    static nlohmann::json ToJson(const Report& report);
    // The car's damage right now.
    static CarReport Measure(const engine::SceneObject& car);
};

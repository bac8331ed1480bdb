#pragma once
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}
struct PlayScript;

// Plays the real game from boot with a play script's input (see PlayScript), headless on fixed
// frame times or in a window paced by the clock, and writes a report: the state at every mark and
// at the end (scene, game state and mode, open popups, time scale, the player car's speed,
// position and damage), the failed expectations, and wall-clock timings of boot and scene loads.
// With a record file it also writes every frame's time and input as a script that replays the
// run exactly; without a script it records a windowed session until the window closes.
class PlayRunner {
public:
    struct Shot {
        double at = 0;  // seconds of real time since boot
        std::string path;
    };
    struct Options {
        bool headless = false;
        std::string script;  // empty: record a live session
        std::string report;
        std::string record;
        std::vector<Shot> shots;
        int quality = -1;
    };

    // Returns the exit code: 0 when the script ran and every expectation held, 1 when one failed
    // or a step could not be carried out, 2 for a bad script (the message names the entry).
    static int Run(engine::Engine& engine, const Options& options, std::chrono::steady_clock::time_point processStart);

    // The game's state as the report writes it.
    static nlohmann::json Snapshot();
    // Checks one "expect" entry against a snapshot; the failures, each one readable line.
    static std::vector<std::string> Check(const nlohmann::json& expect, const nlohmann::json& snapshot);
};

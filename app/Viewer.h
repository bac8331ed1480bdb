#pragma once
#include <memory>
#include <string>

namespace engine {
class Engine;
class Window;
} // namespace engine

// Shows the loaded scene: in a window on the real clock, or headless on SDL's off-screen driver
// with fixed frame times, and takes a PNG screenshot when asked. When the scene has no camera it
// shows the demo scene.
class Viewer {
public:
    struct Options {
        bool headless = false;
        std::string screenshot;     // PNG path, empty for none
        double atSeconds = -1;      // headless: when to take the screenshot (game seconds)
        long frames = -1;           // frames to run (-1: until closed; headless: 60)
        double frameSeconds = 1.0 / 60.0;
        int quality = -1;           // quality level 0..3, -1 keeps the current one
        int width = 1280;
        int height = 720;
        bool debugNodes = false;       // scenarios: draw the nodes and beams over the cars
        std::string camera;            // scenarios: the lab view's camera (see LabView); empty: the scenario's
    };

    // Returns the process exit code.
    static int Run(engine::Engine& engine, const Options& options);
    // Runs a crash-lab scenario (see ScenarioRunner) with pictures: the lab view dresses the scene,
    // the screenshot is taken at `atSeconds` (or when the scenario ends); in a window the scene
    // stays on screen afterwards until the window is closed. Returns the runner's exit code, or 1
    // when no screenshot could be taken.
    static int RunScenario(engine::Engine& engine, const Options& options, const std::string& scenarioFile,
                           const std::string& reportFile);
    // Opens the window (off-screen when headless) and points the renderer at it. False when a
    // screenshot was asked for and cannot be had.
    static bool OpenGraphics(engine::Engine& engine, const Options& options, std::unique_ptr<engine::Window>& window);

    // Writes what the renderer drew last as a PNG; false (logged) when nothing was drawn.
    static bool SaveShot(const std::string& path);
};

// The game executable: `crumple` opens the game; `crumple --headless --frames N` boots the first
// scene of the build order and runs N frames without a window; `crumple --headless --scenario FILE
// [--report OUT.json]` runs a crash-lab scenario and writes its report; `--screenshot OUT.png`
// (with `--at SECONDS`) renders the scene, off-screen when headless. `crumple --play FILE` plays the
// game from boot with a play script's input (see PlayRunner); `--record FILE` writes a session's
// input as such a script. `--gles` renders on an OpenGL ES 3.0 context, the phone path.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/FreeRideCommand.h"
#include "app/PlayRunner.h"
#include "app/Viewer.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Window.h"
#include "game/lab/ScenarioRunner.h"

namespace {

// What the command line asked for. Negative numbers and empty strings mean "not given", and main
// picks the mode to run by testing for them.
struct Options {
    bool headless = false;
    // When not given, the default depends on the path taken: 600 frames for a plain headless run,
    // 60 when the viewer runs headless, no limit in a window.
    long frames = -1;
    double frameSeconds = 1.0 / 60.0;
    std::string scenario;
    std::string freeRide;
    std::string shots;
    std::string report;
    std::string screenshot;
    double atSeconds = -1;
    int quality = -1;
    bool debugNodes = false;
    std::string camera;  // empty: the scenario's own view
    std::string play;
    std::string record;
    std::vector<PlayRunner::Shot> shotsAt;
};

// The options that take a file or folder path, by name; nullptr for any other argument.
std::string* PathOption(Options& opt, const std::string& name) {
    // Each row pairs an option with the member it fills, so a new path option needs a field and a
    // row here, and the parsing loop stays as it is.
    const std::pair<const char*, std::string Options::*> table[] = {
        {"--scenario", &Options::scenario}, {"--report", &Options::report},   {"--free-ride", &Options::freeRide},
        {"--shots", &Options::shots},       {"--screenshot", &Options::screenshot}, {"--play", &Options::play},
        {"--record", &Options::record}};
    for (const auto& [option, field] : table)
        if (name == option) return &(opt.*field);
    return nullptr;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: crumple [--headless] [--gles] [--frames N] [--frame-time SECONDS]\n"
                 "               [--data-dir DIR] [--content-dir DIR]\n"
                 "       crumple --headless --scenario FILE [--report OUT.json]\n"
                 "       crumple [--headless] --free-ride FILE [--report OUT.json] [--shots DIR]\n"
                 "       either form with [--screenshot OUT.png] [--at SECONDS] [--quality 0-3]\n"
                 "       a scenario also with [--debug-nodes] [--camera wide|close|front|side|rear|above]\n"
                 "       crumple [--headless] --play FILE [--report OUT.json] [--screenshot-at SECONDS:OUT.png ...]\n"
                 "               [--record OUT.json]\n"
                 "       crumple --record OUT.json   (a windowed session's input as a play script)\n");
}

// A finite number in [lo, hi], the whole text.
bool ParseNumber(const std::string& text, double& out, double lo = -1e9, double hi = 1e9) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text such as "5x". Empty text needs its own test, because
    // strtod then stops at the terminator as if all had been read. It also accepts "inf" and
    // "nan", which isfinite turns away. Note that out is written even when the result is false.
    return end && *end == '\0' && !text.empty() && std::isfinite(out) && out >= lo && out <= hi;
}

// Longest runs the command line asks for: frames, and seconds of game time.
constexpr double kMaxFrames = 10'000'000;
// With the shortest frame time, 0.0001 s, a full day is 864,000,000 frames. That and kMaxFrames
// both fit the int that RunFrames is given.
constexpr double kMaxSeconds = 86'400;

} // namespace

int main(int argc, char** argv) {
    // Taken before parsing and engine start-up, so that a play run can count both in the times it
    // measures from here.
    const auto processStart = std::chrono::steady_clock::now();
    Options opt;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current one and moves i past it, so the loop does not read
        // it again as an option. The pointer stays valid because args does not change after it is
        // built. On null the message is already printed, and the caller returns 2.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "crumple: %s needs a value\n", what);
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") opt.headless = true;
        else if (a == "--gles") engine::Window::SetDefaultApi(engine::Window::GraphicsApi::OpenGLES);
        else if (a == "--frames") {
            const std::string* v = value("--frames");
            double n;
            // The order matters: n has no value until ParseNumber has run. Exponents are accepted,
            // so "3e2" is 300 frames, while "2.5" fails the floor comparison.
            if (!v || !ParseNumber(*v, n, 0, kMaxFrames) || n != std::floor(n)) {
                std::fprintf(stderr, "crumple: --frames needs a whole number of frames from 0 to 10000000\n");
                return 2;
            }
            opt.frames = static_cast<long>(n);
        } else if (a == "--frame-time") {
            const std::string* v = value("--frame-time");
            // Parsed straight into the option, which does no harm on failure because the program
            // then exits. The lower bound above zero matters to Viewer::Run, which divides by this
            // value.
            if (!v || !ParseNumber(*v, opt.frameSeconds, 1e-4, 1)) {
                std::fprintf(stderr, "crumple: --frame-time needs seconds from 0.0001 to 1\n");
                return 2;
            }
        } else if (a == "--data-dir") {
            const std::string* v = value("--data-dir");
            if (!v) return 2;
            engine::Paths::SetPersistentDataPath(*v);
        } else if (a == "--content-dir") {
            const std::string* v = value("--content-dir");
            if (!v) return 2;
            engine::Paths::SetContentPath(*v);
        } else if (std::string* field = PathOption(opt, a)) {
            const std::string* v = value(a.c_str());
            if (!v) return 2;
            *field = *v;
        } else if (a == "--at" || a == "--quality") {
            const std::string* v = value(a.c_str());
            double n;
            const bool at = a == "--at";
            // One check for two options: "2.5" is a valid time for --at, but --quality also
            // demands a whole number, and its upper bound is 3.
            if (!v || !ParseNumber(*v, n, 0, at ? kMaxSeconds : 3) || (!at && n != std::floor(n))) {
                std::fprintf(stderr, "crumple: %s needs %s\n", a.c_str(), at ? "seconds from 0 to 86400" : "a level 0 to 3");
                return 2;
            }
            if (a == "--at") opt.atSeconds = n;
            else opt.quality = static_cast<int>(n);
        } else if (a == "--debug-nodes") {
            opt.debugNodes = true;
        } else if (a == "--camera") {
            const std::string* v = value("--camera");
            if (!v) return 2;
            // The accepted names come from the scenario runner, but the message below and Usage
            // spell them out, so a new view has to be added to those texts too.
            const auto& views = ScenarioRunner::CameraViews();
            if (std::find(views.begin(), views.end(), *v) == views.end()) {
                std::fprintf(stderr, "crumple: --camera needs wide, close, front, side, rear or above\n");
                return 2;
            }
            opt.camera = *v;
        } else if (a == "--screenshot-at") {
            const std::string* v = value("--screenshot-at");
            if (!v) return 2;
            // Splits at the first colon, so later ones belong to the path: "2.5:out/a:b.png" is
            // 2.5 s and "out/a:b.png". A missing colon, or nothing after it, is refused. The
            // option may be repeated, and each use adds a shot.
            const auto colon = v->find(':');
            double at = -1;
            if (colon == std::string::npos || !ParseNumber(v->substr(0, colon), at, 0, kMaxSeconds) || colon + 1 >= v->size()) {
                std::fprintf(stderr, "crumple: --screenshot-at needs SECONDS:OUT.png, seconds from 0 to 86400\n");
                return 2;
            }
            opt.shotsAt.push_back({at, v->substr(colon + 1)});
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "crumple: unknown option \"%s\"\n", a.c_str());
            Usage();
            return 2;
        }
    }

    // Without a window there is no one to listen: sound goes to OpenAL's null output.
    if (opt.headless) engine::AudioDevice::PreferNullOutput();

    // Created after parsing, so help and bad options return without starting an engine. It
    // outlives the windows opened by the viewer, which are locals of the functions called below.
    engine::Engine engine;
    // The modes are tried in a fixed order: play or record, scenario, free ride, then the first
    // scene. Each of the first three returns, so every check further down may assume that the
    // earlier modes were not asked for.
    if (!opt.play.empty() || !opt.record.empty()) {
        if (!opt.scenario.empty() || !opt.freeRide.empty()) {
            std::fprintf(stderr, "crumple: --play and --record do not go with --scenario or --free-ride\n");
            return 2;
        }
        if (opt.play.empty() && opt.headless) {
            std::fprintf(stderr, "crumple: --record without --play records a windowed session; drop --headless\n");
            return 2;
        }
        // Screenshots go over as the list of timed shots. The frame time is not passed on, as a
        // play script has its own.
        PlayRunner::Options p;
        p.headless = opt.headless;
        p.script = opt.play;
        p.report = opt.report;
        p.record = opt.record;
        p.shots = opt.shotsAt;
        p.quality = opt.quality;
        return PlayRunner::Run(engine, p, processStart);
    }
    if (!opt.shotsAt.empty()) {
        std::fprintf(stderr, "crumple: --screenshot-at needs --play\n");
        return 2;
    }
    if (!opt.scenario.empty()) {
        // With no window and no picture wanted, the runner is called directly, so this path needs
        // no OpenGL context.
        if (opt.headless && opt.screenshot.empty()) return ScenarioRunner::RunFile(opt.scenario, opt.report);
        // The frame count and frame time keep their defaults here, since RunScenario does not read
        // them.
        Viewer::Options v;
        v.headless = opt.headless;
        v.screenshot = opt.screenshot;
        v.atSeconds = opt.atSeconds;
        v.quality = opt.quality;
        v.debugNodes = opt.debugNodes;
        v.camera = opt.camera;
        return Viewer::RunScenario(engine, v, opt.scenario, opt.report);
    }
    if (!opt.freeRide.empty()) {
        Viewer::Options v;
        v.headless = opt.headless;
        v.quality = opt.quality;
        return FreeRideCommand::Run(engine, v, opt.freeRide, opt.report, opt.shots);
    }
    // Only reached when none of the modes that write a report was chosen.
    if (!opt.report.empty()) {
        std::fprintf(stderr, "crumple: --report needs --scenario, --play or --free-ride\n");
        return 2;
    }
    // Scene 0 is loaded next, so an empty list has to stop here. This is a failed run, hence 1,
    // while mistakes on the command line give 2.
    if (engine::SceneManager::sceneCountInBuildSettings() == 0) {
        engine::Log::Error("crumple: the build order (content/scenes/build.json) lists no scene");
        return 1;
    }
    engine::SceneManager::LoadScene(0);
    // The scene must be in place before Viewer::Run, which looks for cameras before its first
    // frame and builds the demo scene if it finds none.
    engine.PerformSceneLoad();

    if (!opt.headless || !opt.screenshot.empty()) {
        Viewer::Options v;
        v.headless = opt.headless;
        v.screenshot = opt.screenshot;
        v.atSeconds = opt.atSeconds;
        v.frames = opt.frames;
        v.frameSeconds = opt.frameSeconds;
        v.quality = opt.quality;
        return Viewer::Run(engine, v);
    }
    // The default is 10 s of game time at 1/60 s a frame.
    const long frames = opt.frames < 0 ? 600 : opt.frames;
    engine.RunFrames(static_cast<int>(frames), opt.frameSeconds);
    engine::Log::Info("crumple: ran ", frames, " frames in scene \"", engine::SceneManager::GetActiveScene().name(), "\"");
    return 0;
}

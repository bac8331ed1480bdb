/*
 * Calls the start hooks, then runs engine frames with measured time until a quit request or the
 * frame limit.
 */
#include "engine/platform/MainLoop.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {
std::vector<void (*)(Engine&)>& StartHooks() {
    // Being local to the function, the list exists even when a hook is added during another file's
    // static initialisation.
    static std::vector<void (*)(Engine&)> hooks;
    return hooks;
}
} // namespace

void MainLoop::AddStartHook(void (*hook)(Engine& engine)) { StartHooks().push_back(hook); }

long MainLoop::Run(Engine& engine, long maxFrames) {
    using Clock = std::chrono::steady_clock;
    for (auto hook : StartHooks()) hook(engine);
    auto last = Clock::now();
    double dt = 1.0 / 60.0;  // the first frame counts as one ordinary frame
    long frames = 0;
    while (!engine.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
        const auto start = Clock::now();
        engine.Frame(dt);
        ++frames;
        const int fps = Application::targetFrameRate();
        if (fps > 0) {
            // The wait counts from the frame's start: at 50 fps, 12 ms of work leaves 8 ms of
            // sleep, and a late frame does not wait.
            const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(due);
        }
        const auto now = Clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
    }
    return frames;
}

} // namespace engine

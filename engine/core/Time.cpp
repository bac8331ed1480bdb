/*
 * Reads and writes the current engine's TimeState, looked up afresh on each call, so no clock
 * state is kept here. Times are held as double and narrowed to float on return. Bad step lengths,
 * scales and frame limits are logged and the old value stays, while the step cap is clamped
 * silently.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
TimeState& T() { return Engine::Current().time(); }
} // namespace

float Time::deltaTime() { return static_cast<float>(T().inFixedStep ? T().fixedDeltaTime : T().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(T().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float seconds) {
    // NaN <= 0 is false, so the finite test is what keeps NaN out.
    if (!std::isfinite(seconds) || seconds <= 0) {
        Log::Error("Time: fixed step must be a positive number of seconds, got ", seconds);
        return;
    }
    // Widened from float: passing 0.02f stores about 0.0199999996, not the default double 0.02.
    T().fixedDeltaTime = seconds;
}
float Time::timeScale() { return static_cast<float>(T().timeScale); }
void Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        Log::Error("Time: time scale must be zero or more, got ", scale);
        return;
    }
    T().timeScale = scale;
}
float Time::time() { return static_cast<float>(timeAsDouble()); }
// Keeps fine steps in long sessions: near 100000 seconds a float can only move by about 0.008.
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().unscaledTime); }
std::int64_t Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }
float Time::maximumDeltaTime() { return static_cast<float>(T().maximumDeltaTime); }
void Time::SetMaximumDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        Log::Error("Time: maximum frame time must be positive, got ", seconds);
        return;
    }
    T().maximumDeltaTime = seconds;
}
int Time::maxStepsPerFrame() { return T().maxStepsPerFrame; }
void Time::SetMaxStepsPerFrame(int steps) { T().maxStepsPerFrame = steps < 1 ? 1 : steps; }

} // namespace engine

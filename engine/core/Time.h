#pragma once
#include <cstdint>

namespace engine {

// Clocks of the running engine. Game time follows timeScale; real time does not.
// Inside a physics step, deltaTime is the fixed step and time is the physics clock.
class Time {
public:
    // Seconds of game time this frame (the fixed step inside FixedUpdate).
    static float deltaTime();
    // Seconds of real time this frame (clamped to maximumDeltaTime).
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    // Length of one physics step in seconds, > 0 (default 0.02).
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    // 0 pauses game time and physics; real time goes on. Negative values are refused.
    static void SetTimeScale(float scale);
    // Game seconds since start (the physics clock inside FixedUpdate).
    static float time();
    static double timeAsDouble();
    static float fixedTime();
    // Real seconds since start, as the engine's frames counted them.
    static float unscaledTime();
    static float realtimeSinceStartup();
    static std::int64_t frameCount();
    static bool inFixedTimeStep();
    // Longest real frame time counted, in seconds (default 1/3).
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    // Cap on physics steps in one frame (default 10); the rest of the backlog is dropped.
    static int maxStepsPerFrame();
    static void SetMaxStepsPerFrame(int steps);
};

// The engine's clock state (one per engine).
struct TimeState {
    double time = 0;
    double fixedTime = 0;
    double unscaledTime = 0;
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double timeScale = 1;
    double maximumDeltaTime = 1.0 / 3.0;
    double accumulator = 0;
    int maxStepsPerFrame = 10;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
};

} // namespace engine

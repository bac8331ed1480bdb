#pragma once

namespace engine {

class Engine;

// Runs the engine on the real clock: each frame gets the measured time since the last one
// (the engine clamps it), input comes from the window, and with Application::targetFrameRate()
// above 0 the loop sleeps so frames do not come faster than that.
class MainLoop {
public:
    // Runs until the engine is asked to quit (closing the window does that) or, when maxFrames
    // >= 0, that many frames ran. Returns the number of frames run.
    static long Run(Engine& engine, long maxFrames = -1);

    // Called with the engine each time a loop starts: the input subsystem, which sits above this
    // one, registers itself here so window input reaches the game.
    static void AddStartHook(void (*hook)(Engine& engine));
};

} // namespace engine

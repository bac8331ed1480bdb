#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"

// Every test program runs headless and keeps the log quiet unless something goes wrong.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#pragma once
#include <string>

#include "app/Viewer.h"

// `crumple --free-ride FILE [--report OUT.json] [--shots DIR]`: plays a free-ride script (see
// FreeRide) on a map. Headless without --shots it runs without pictures; with --shots (or in a
// window) it renders, and in a window the map stays on screen to drive on after the script.
class FreeRideCommand {
public:
    static int Run(engine::Engine& engine, const Viewer::Options& options, const std::string& script,
                   const std::string& report, const std::string& shotsDir);
};

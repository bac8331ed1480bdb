#pragma once
#include <optional>

#include "engine/core/Event.h"

namespace engine {

// Facts about the running platform and the frame-rate cap the main loop honours.
// Main thread only: plain static state.
class Application {
public:
    enum class Platform { Desktop, Mobile };
    enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

    // Frames per second the main loop aims at; -1 means the platform's own pace (no cap).
    static int targetFrameRate();
    // Sets the cap in frames per second; 0 or below means no cap (stored as -1).
    static void SetTargetFrameRate(int framesPerSecond);
    // Raised with the new cap after every change.
    static inline Event<int> targetFrameRateChanged;

    // The kind of device the game runs on (from the build target unless overridden).
    static Platform platform();
    static bool isMobilePlatform() { return platform() == Platform::Mobile; }
    // Makes the game behave as on another kind of device (tests, previews); nothing to undo it.
    static void SetPlatformOverride(std::optional<Platform> kind);

    // How the device can reach the internet: a non-loopback network interface that is up and
    // has an address counts as a local network; none means not reachable.
    static Reachability internetReachability();
    // Fixes the answer of internetReachability (tests); nothing asks the system again.
    static void SetInternetReachabilityOverride(std::optional<Reachability> value);

    // Whether the game has the player's attention: false while its window lost the focus or the
    // app went to the background. The input module reports changes (window and injected events).
    static bool isFocused();
    // Records a change and raises focusChanged with the new value; the same value twice is one.
    static void SetFocused(bool focused);
    static inline Event<bool> focusChanged;
    // The system is short of memory: listeners let go of what they can spare.
    static void ReportLowMemory();
    static inline Event<> lowMemory;
};

} // namespace engine

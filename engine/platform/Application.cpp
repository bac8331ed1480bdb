/*
 * Keeps the platform facts in one static State and answers queries from it, with an override, when
 * set, winning over the build target or the system's list of network interfaces. Setters that
 * raise an event store the new value first, so a listener reading it back sees the same value it
 * was sent. Setting an override raises no event.
 */
#include "engine/platform/Application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine {

namespace {
struct State {
    int targetFrameRate = -1;
    std::optional<Application::Platform> platformOverride;
    std::optional<Application::Reachability> reachabilityOverride;
    bool focused = true;
};
State& S() {
    static State s;
    return s;
}

constexpr Application::Platform BuildPlatform() {
#if defined(__ANDROID__)
    return Application::Platform::Mobile;
#else
    return Application::Platform::Desktop;
#endif
}

Application::Reachability AskSystem() {
    ifaddrs* list = nullptr;
    // A failed query counts as not reachable.
    if (getifaddrs(&list) != 0) return Application::Reachability::NotReachable;
    bool found = false;
    for (const ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // getifaddrs may list an interface without an address, and its family cannot be read then.
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) found = true;
    }
    // The loop stops through found rather than returning, so the list is freed on both outcomes.
    freeifaddrs(list);
    return found ? Application::Reachability::ViaLocalAreaNetwork : Application::Reachability::NotReachable;
}
} // namespace

int Application::targetFrameRate() { return S().targetFrameRate; }

void Application::SetTargetFrameRate(int framesPerSecond) {
    S().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
    // Listeners get the stored value: a request for 0 arrives as -1. Setting the same cap again
    // still raises the event.
    targetFrameRateChanged.Invoke(S().targetFrameRate);
}

Application::Platform Application::platform() { return S().platformOverride.value_or(BuildPlatform()); }

void Application::SetPlatformOverride(std::optional<Platform> kind) { S().platformOverride = kind; }

Application::Reachability Application::internetReachability() {
    if (S().reachabilityOverride) return *S().reachabilityOverride;
    return AskSystem();
}

void Application::SetInternetReachabilityOverride(std::optional<Reachability> value) { S().reachabilityOverride = value; }

bool Application::isFocused() { return S().focused; }

void Application::SetFocused(bool focused) {
    if (S().focused == focused) return;
    S().focused = focused;
    focusChanged.Invoke(focused);
}

void Application::ReportLowMemory() { lowMemory.Invoke(); }

} // namespace engine

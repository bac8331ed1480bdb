#include "engine/platform/Screen.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {
struct State {
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
    int sleepTimeout = Screen::SystemSetting;
};
State& S() {
    static State s;
    return s;
}
} // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }

void Screen::SetSize(int width, int height, float dpi) {
    S().width = std::max(1, width);
    S().height = std::max(1, height);
    S().dpi = dpi > 0 ? dpi : 96.0f;
}

int Screen::sleepTimeout() { return S().sleepTimeout; }

void Screen::SetSleepTimeout(int value) {
    S().sleepTimeout = value;
    // Only meaningful once SDL's video part runs; before that SDL remembers nothing, so the
    // window applies the stored value when it opens.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (value == NeverSleep) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
}

} // namespace engine

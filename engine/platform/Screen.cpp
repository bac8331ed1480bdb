#include "engine/platform/Screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
struct State {
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
    int sleepTimeout = Screen::SystemSetting;
    float insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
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

Rect Screen::safeArea() {
    const State& s = S();
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    // Each pair of insets shares at most half of its side.
    const float kx = std::min(1.0f, w * 0.5f / std::max(1e-3f, s.insetLeft + s.insetRight));
    const float ky = std::min(1.0f, h * 0.5f / std::max(1e-3f, s.insetTop + s.insetBottom));
    const float left = s.insetLeft * kx, right = s.insetRight * kx;
    const float top = s.insetTop * ky, bottom = s.insetBottom * ky;
    return Rect(left, bottom, w - left - right, h - top - bottom);
}

void Screen::SetSafeAreaInsets(float left, float top, float right, float bottom) {
    auto clean = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
    S().insetLeft = clean(left);
    S().insetTop = clean(top);
    S().insetRight = clean(right);
    S().insetBottom = clean(bottom);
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

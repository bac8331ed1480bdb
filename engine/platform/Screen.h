#pragma once
#include "engine/math/Rect.h"

namespace engine {

// The size of what the game draws to, in pixels: the window's drawable area (which may be larger
// than its size in screen points on high-DPI displays), or the off-screen size when there is no
// window (1280 × 720 until set). Main thread only.
class Screen {
public:
    static int width();
    static int height();
    // Dots per inch of the display (96 when unknown).
    static float dpi();
    // Sets the drawable size and density (the window does this; tests may too). Sizes below 1 become 1.
    static void SetSize(int width, int height, float dpi = 96.0f);

    // The part of the screen free of notches, camera holes and rounded corners, in pixels from
    // the bottom-left: the whole screen less the insets the platform (or a setting) reported.
    static Rect safeArea();
    // Insets in pixels from each edge; negatives count as 0 and each pair keeps at least half
    // the screen between them.
    static void SetSafeAreaInsets(float left, float top, float right, float bottom);

    // Sleep time-out of the display: NeverSleep keeps the screen on while the game runs.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
};

} // namespace engine

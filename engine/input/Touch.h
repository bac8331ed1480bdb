#pragma once
#include "engine/math/Vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen this frame: position in screen pixels from the bottom-left corner,
// movement since the last frame, and where it is in its life (a touch that ended is reported
// once with Ended, then gone).
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 rawPosition;   // where it began
    Vector2 deltaPosition; // pixels moved since the last frame
    float deltaTime = 0;   // seconds since its last change
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    float pressure = 1;
};

} // namespace engine

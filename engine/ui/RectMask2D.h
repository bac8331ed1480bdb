#pragma once
#include "engine/core/Component.h"

namespace engine {

// Clips everything below it, drawing and pointer hits alike, to its own rectangle (the bounding
// box of its corners on screen). Scroll views put one on their viewport.
class RectMask2D : public Behaviour {
    ENGINE_COMPONENT(RectMask2D, Behaviour)
};

} // namespace engine

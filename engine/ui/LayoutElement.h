#pragma once
#include "engine/core/Component.h"

namespace engine {

// Overrides the sizes a layout group reads for its object (negative: not overridden), or takes
// the object out of its parent's layout.
class LayoutElement : public Behaviour {
    ENGINE_COMPONENT(LayoutElement, Behaviour)
public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

} // namespace engine

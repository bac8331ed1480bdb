#pragma once
#include "engine/core/Component.h"

// A skin point: an invisible object in the node container's frame that follows the nearest nodes
// and carries one bone of the visible body. (Its following comes with the skin layer.)
class OrangeSphere : public engine::Behaviour {
    ENGINE_COMPONENT(OrangeSphere, engine::Behaviour)
};

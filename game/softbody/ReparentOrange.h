#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

// Moves its object under another parent when created, keeping the world placement.
class ReparentOrange : public engine::Behaviour {
    ENGINE_COMPONENT(ReparentOrange, engine::Behaviour)
public:
    engine::Ref<engine::Transform> newParent;  // optional

    void Awake() override;
};

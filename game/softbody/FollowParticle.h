#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

// Hangs an effect on a moving part: becomes a child of `target` when created, keeping its world
// placement.
class FollowParticle : public engine::Behaviour {
    ENGINE_COMPONENT(FollowParticle, engine::Behaviour)
public:
    engine::Ref<engine::Transform> target;

    void Awake() override;
};

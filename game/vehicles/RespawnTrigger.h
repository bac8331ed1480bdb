#pragma once
#include "engine/core/Component.h"

// A trigger volume at the edge of a map: when the driven car falls into it, the play scene is
// reloaded with the same map and car. It fires once.
class RespawnTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(RespawnTrigger, engine::Behaviour)
public:
    bool respawned = false;

    void OnTriggerEnter(engine::Collider& other) override;

    // True when the collider is a contact node of the car the player drives now (any car's node
    // when no spawner runs).
    static bool IsDrivenCarNode(const engine::Collider& other);
};

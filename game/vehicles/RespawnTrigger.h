#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

// A trigger volume at the edge of a map: when the driven car falls into it, the play scene is
// reloaded with the same map and car. It fires once.
class RespawnTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(RespawnTrigger, engine::Behaviour)
public:
    bool respawned = false;

    // Raised when the trigger fires, before the reload is asked for (the HUD shows its loading popup).
    static inline engine::Event<> loadingStarted;

    void OnTriggerEnter(engine::Collider& other) override;

    // True when the collider is a contact node of the car the player drives now (any car's node
    // when no spawner runs).
    static bool IsDrivenCarNode(const engine::Collider& other);
};

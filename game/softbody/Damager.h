#pragma once
#include "engine/core/Component.h"
#include "game/softbody/Damage.h"

// Runs a vertex denter (Damage) on its object: set-up before the first frame, the dent step
// every frame, and every contact start.
class Damager : public engine::Behaviour {
    ENGINE_COMPONENT(Damager, engine::Behaviour)
public:
    Damage damage;

    // Denting this object when no damaged object is configured.
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

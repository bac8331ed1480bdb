#pragma once
#include "engine/core/Component.h"

// The car's paint and self-collision set-up. When created it tells the physics engine to ignore
// collisions between every pair of the car's own colliders, so nothing of one car collides with
// anything else of the same car. (Painting comes with the paint and garage issue.)
class CarCustomizer : public engine::Behaviour {
    ENGINE_COMPONENT(CarCustomizer, engine::Behaviour)
public:
    bool ignoreColor = false;  // keep the template's paint
    float respawnDelta = 1;    // lift in metres when the car is put upright
    int bodyIndex = 0;         // slot of the paint material on the body renderer

    void Awake() override;
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Switches a car's physics sub-object on when the car is created: at once for the player's and
// extra cars, 0.15 s later for traffic cars (they are placed first).
class PhysicsEnabler : public engine::Behaviour {
    ENGINE_COMPONENT(PhysicsEnabler, engine::Behaviour)
public:
    static constexpr float kTrafficDelay = 0.15f;  // s

    engine::Ref<engine::SceneObject> physics;  // the car's physics sub-object
    bool isEnabled = false;

    // Activates `physics` once (an error is logged when it is not set).
    void EnablePhysics();

    void Awake() override;

private:
    engine::Routine EnableLater();
};

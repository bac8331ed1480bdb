#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// The other way to put the player in a car: for scenes that drive the car kit's own cars, it asks
// the kit's demo spawner (on demoSpawnerCanvas) for the kit's selected car. Play state only.
class PlayerVehicleManager : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerVehicleManager, engine::Behaviour)
public:
    static inline engine::Ref<PlayerVehicleManager> Instance;

    engine::Ref<engine::SceneObject> demoSpawnerCanvas;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

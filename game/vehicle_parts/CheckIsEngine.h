#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace vehicle {
class VehicleController;
}

// The HUD's running-engine indicator: shows `on` when the watched car's engine starts and hides
// it when it stops; follows the car the camera looks at.
class CheckIsEngine : public engine::Behaviour {
    ENGINE_COMPONENT(CheckIsEngine, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> on;            // shown while the engine runs
    engine::Ref<vehicle::VehicleController> car;    // the car listened to

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Listen(vehicle::VehicleController* next);
    void Forget();

    engine::ListenerId started_ = 0;
    engine::ListenerId stopped_ = 0;
};

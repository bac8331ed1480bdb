#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace vehicle {
class VehicleController;
}

// A pop-up headlight cover: it turns open in a second when the car's high beams go on and shut
// when they go off.
class FrontLightBlink : public engine::Behaviour {
    ENGINE_COMPONENT(FrontLightBlink, engine::Behaviour)
public:
    static constexpr float kTurnSeconds = 1;

    engine::Vector3 closedAngle{};  // local Euler angles (degrees)
    engine::Vector3 openedAngle{};
    bool isOpening = false;
    engine::Ref<vehicle::VehicleController> manager;  // owner of the car's lights, found when created

    void Awake() override;
    void Update() override;
};

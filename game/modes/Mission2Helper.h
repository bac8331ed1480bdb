#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/modes/IMissionHelper.h"

namespace vehicle {
class VehicleController;
}

// An opponent car placed in a mission that charges at the player once the run starts, speeding
// up by 5 m/s every second for 10 s.
class Mission2Helper : public engine::Behaviour, public IMissionHelper {
    ENGINE_COMPONENT(Mission2Helper, engine::Behaviour)
public:
    engine::Ref<vehicle::VehicleController> theCar;  // the opponent
    bool canMoveCar = false;
    bool isStarted = false;
    engine::Vector3 moveTo;
    engine::Vector3 moveFrom;
    float counter = 0;  // seconds since the charge began, up to 10

    // Shows the opponent, parked (its vehicle switched off).
    void PrepareMission() override;
    // The charge starts from the opponent toward where the player's car is now.
    void StartMission() override;
    // The charge ends; the opponent keeps its last velocity.
    void EndMission() override;
    void Update() override;
};

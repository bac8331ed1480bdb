#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace vehicle {
class VehicleController;
}

// The play scene's stunt score: turns flying, high speed, drifts, crashes and bonuses of the
// followed car into experience. Other parts report crashes into it.
class StuntScoreCanvas : public engine::Behaviour {
    ENGINE_COMPONENT(StuntScoreCanvas, engine::Behaviour)
public:
    // The live stunt score, set when created.
    static engine::Ref<StuntScoreCanvas> Instance;

    float minimumCrash = 1;  // smallest crash size that scores
    float multCrash = 3;     // points per unit of crash size

    void Awake() override;
    void OnDestroy() override;
    // A crash of the given size (0 or more) by the given vehicle; a zero size only closes the run.
    void GetCrash(float damage, vehicle::VehicleController* car);
};

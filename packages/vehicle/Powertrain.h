#pragma once
#include <span>

#include "packages/vehicle/CarEngine.h"
#include "packages/vehicle/Clutch.h"
#include "packages/vehicle/Differential.h"
#include "packages/vehicle/Transmission.h"

namespace vehicle {

class WheelController;

// Engine, clutch, gearbox and differentials, run together with the wheels' spin in sub-steps so
// the stiff couplings (clutch, tyres) stay stable at the physics step.
class Powertrain {
public:
    CarEngine engine;
    Clutch clutch;
    Transmission transmission;
    Differential differential;

    template <class V> void Fields(V& v) {
        v("engine", engine);
        v("clutch", clutch);
        v("transmission", transmission);
        v("differential", differential);
    }

    // Damage of engine and gearbox together, each in [0, 1].
    void SetDamage(float engineDamage, float transmissionDamage);

    // Per-step inputs: throttle [0, 1] and clutch pedal [0, 1] (1 = down).
    struct Inputs {
        float throttle = 0;
        float clutch = 0;
        float wheelTorqueLimit = -1;  // N·m at the driven wheels together (traction control), < 0: none
    };
    // Runs one physics step of dt seconds in `substeps` sub-steps over the given wheels (the
    // driven ones take torque by their power coefficient; switched-off wheels are skipped).
    // Each wheel must have had BeginTyreStep for this step.
    void Simulate(float dt, int substeps, const Inputs& inputs, std::span<WheelController* const> wheels);

    // Mean rpm of the driven wheels last step (signed).
    float DrivenWheelRpm() const { return drivenWheelRpm_; }

private:
    float drivenWheelRpm_ = 0;
};

} // namespace vehicle

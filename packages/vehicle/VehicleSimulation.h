#pragma once
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Ref.h"

namespace vehicle {

class VehicleController;

// Runs every car's physics step, driven or parked, just before the physics world steps (a
// switched-off controller still stands on its wheels, so this cannot wait for FixedUpdate).
class VehicleSimulation : public engine::EngineModule {
public:
    // Before the physics world (-100).
    int order() const override { return -200; }
    void OnPhysicsStep(float seconds) override;
    // Parked cars pause or resume the updates of their resting parts.
    void OnBeforeFixedUpdate() override;
    void OnAfterPhysicsSteps() override;

    // The running engine's vehicle simulation, made on first use.
    static VehicleSimulation& Get();
    void Add(VehicleController& vehicle);
    void Remove(VehicleController& vehicle);
    int vehicleCount() const;

private:
    std::vector<engine::Ref<VehicleController>> vehicles_;
    std::vector<engine::Ref<VehicleController>> scratch_;
};

} // namespace vehicle

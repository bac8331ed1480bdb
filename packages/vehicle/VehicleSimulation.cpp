/*
 * Keeps a list of vehicle controllers and passes the engine's step callbacks on to them. The
 * physics step simulates those that are active in the hierarchy and not about to be destroyed. The
 * two other callbacks call RefreshRestingParts on all live entries, with true before the fixed
 * update and false after the physics steps.
 */
#include "packages/vehicle/VehicleSimulation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "packages/vehicle/VehicleController.h"

namespace vehicle {

VehicleSimulation& VehicleSimulation::Get() { return engine::Engine::Current().GetOrAddModule<VehicleSimulation>(); }

void VehicleSimulation::Add(VehicleController& vehicle) {
    // A second entry would simulate the car twice per step.
    for (const auto& v : vehicles_)
        if (v.get() == &vehicle) return;
    vehicles_.emplace_back(&vehicle);
}

void VehicleSimulation::Remove(VehicleController& vehicle) {
    // References that have gone null are swept out here too.
    vehicles_.erase(std::remove_if(vehicles_.begin(), vehicles_.end(),
                                   [&](const auto& v) { return !v || v.get() == &vehicle; }),
                    vehicles_.end());
}

int VehicleSimulation::vehicleCount() const {
    return static_cast<int>(std::count_if(vehicles_.begin(), vehicles_.end(), [](const auto& v) { return bool(v); }));
}

void VehicleSimulation::OnPhysicsStep(float seconds) {
    // A car may be made or destroyed while another one steps.
    scratch_ = vehicles_;
    // Each reference is resolved at its turn, so a car gone since the copy is skipped; one added
    // meanwhile waits for the next step.
    for (const auto& v : scratch_)
        if (VehicleController* c = v.get(); c && c->gameObject()->activeInHierarchy() && !c->IsPendingDestroy())
            c->Simulate(seconds);
}

void VehicleSimulation::OnBeforeFixedUpdate() {
    for (const auto& v : vehicles_)
        if (VehicleController* c = v.get()) c->RefreshRestingParts(true);
}

void VehicleSimulation::OnAfterPhysicsSteps() {
    for (const auto& v : vehicles_)
        if (VehicleController* c = v.get()) c->RefreshRestingParts(false);
}

} // namespace vehicle

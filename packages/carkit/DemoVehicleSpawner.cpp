/*
 * Replaces the previously spawned car with a copy of the selected template and makes it the driven
 * one. Spawn checks the selection, removes the old car, creates and activates the new one, then
 * remembers it for the next replacement.
 */
#include "packages/carkit/DemoVehicleSpawner.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "packages/vehicle/VehicleController.h"

namespace carkit {

ENGINE_REGISTER(DemoVehicleSpawner) {
    t.Field("vehicles", &DemoVehicleSpawner::vehicles);
    t.Field("selectedIndex", &DemoVehicleSpawner::selectedIndex);
    t.Field("spawnPoint", &DemoVehicleSpawner::spawnPoint);
}

engine::SceneObject* DemoVehicleSpawner::Spawn() {
    // The range test must come before the slot is read, and the slot itself may be empty.
    // Returning here leaves the previous car standing.
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(vehicles.size()) || !vehicles[static_cast<std::size_t>(selectedIndex)]) {
        engine::Log::Error("DemoVehicleSpawner: no car template at selection ", selectedIndex);
        return nullptr;
    }
    engine::Transform* at = spawnPoint ? spawnPoint.get() : transform();
    if (engine::SceneObject* old = spawned_.get()) engine::SceneObject::Destroy(old);
    engine::SceneObject* car =
        engine::SceneObject::Instantiate(*vehicles[static_cast<std::size_t>(selectedIndex)], at->position(), at->rotation());
    car->SetActive(true);
    if (auto* controller = car->GetComponent<vehicle::VehicleController>()) {
        controller->SetEnabled(true);
        vehicle::VehicleController::SetActive(controller);
    }
    spawned_ = car;
    return car;
}

} // namespace carkit

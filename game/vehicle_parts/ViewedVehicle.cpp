/*
 * Picks the car by trying each link from spawner to camera to target in turn, falling back to the
 * active vehicle as soon as one is null.
 */
#include "game/vehicle_parts/ViewedVehicle.h"

#include "game/cameras/VehicleCamera.h"
#include "game/vehicles/VehicleSpawner.h"
#include "packages/vehicle/VehicleController.h"

vehicle::VehicleController* ViewedVehicle() {
    if (const VehicleSpawner* spawner = VehicleSpawner::Instance.get())
        if (const VehicleCamera* camera = spawner->activePlayerCamera.get())
            if (vehicle::VehicleController* v = camera->cameraTarget.playerVehicle.get()) return v;
    return vehicle::VehicleController::Active();
}

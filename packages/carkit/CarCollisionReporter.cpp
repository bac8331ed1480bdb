/*
 * Compares its own car's controller with the active one and forwards matching contacts to one
 * static event shared by all cars.
 */
#include "packages/carkit/CarCollisionReporter.h"

#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collision.h"
#include "packages/vehicle/VehicleController.h"

namespace carkit {

ENGINE_REGISTER(CarCollisionReporter) {}

void CarCollisionReporter::OnCollisionEnter(const engine::Collision& collision) {
    if (!enabled()) return;
    auto* controller = GetComponent<vehicle::VehicleController>();
    // The null test comes first because a missing controller would otherwise equal a missing
    // active vehicle.
    if (controller && controller == vehicle::VehicleController::Active()) OnPlayerCollision.Invoke(controller, collision);
}

} // namespace carkit

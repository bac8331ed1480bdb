/*
 * Registers the traffic vehicle's fields by name and answers KillCar with an error log entry
 * alone, changing no state.
 */
#include "packages/traffic/TrafficVehicle.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace traffic {

ENGINE_REGISTER(TrafficVehicle) {
    t.Field("isPlayerFar", &TrafficVehicle::isPlayerFar);
    t.Field("vehicleType", &TrafficVehicle::vehicleType);
    t.Field("frontTrigger", &TrafficVehicle::frontTrigger);
}

void TrafficVehicle::KillCar() { engine::Log::Error("kill car"); }

} // namespace traffic

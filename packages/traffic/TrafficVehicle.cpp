#include "packages/traffic/TrafficVehicle.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"

namespace traffic {

ENGINE_REGISTER(TrafficVehicle) { t.Field("isPlayerFar", &TrafficVehicle::isPlayerFar); }

void TrafficVehicle::KillCar() { engine::Log::Error("kill car"); }

} // namespace traffic

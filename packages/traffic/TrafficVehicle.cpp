#include "packages/traffic/TrafficVehicle.h"

#include "engine/core/TypeBuilder.h"

namespace traffic {

ENGINE_REGISTER(TrafficVehicle) { t.Field("isPlayerFar", &TrafficVehicle::isPlayerFar); }

} // namespace traffic

#include "packages/vehicle/VehicleController.h"

#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"

namespace vehicle {

ENGINE_REGISTER(VehicleController) {
    t.Field("transmissionType", &VehicleController::transmissionType);
    t.Field("soundMixer", &VehicleController::soundMixer);
}

VehicleController* VehicleController::Active() { return active_.get(); }

void VehicleController::SetActive(VehicleController* controller) { active_ = controller; }

} // namespace vehicle

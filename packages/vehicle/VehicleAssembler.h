#pragma once
#include <string>

#include "packages/vehicle/VehicleSetup.h"

namespace engine {
class SceneObject;
}

namespace vehicle {

class VehicleController;

// Makes a car body drivable: four wheel objects ("WheelFL", "WheelFR", "WheelRL", "WheelRR"),
// each with a wheel controller, a turning visual ("Visual") and a non-turning one ("Hub"); the
// lamps under "Lamps" in their light groups; and the vehicle controller on the body, tuned from
// the setup. The body must carry its Rigidbody already.
class VehicleAssembler {
public:
    // The controller added to body (never null).
    static VehicleController* Assemble(engine::SceneObject& body, const VehicleSetup& setup);
    // Names of the wheel objects in the order of the controller's wheel list.
    static const char* WheelName(int index);
};

} // namespace vehicle

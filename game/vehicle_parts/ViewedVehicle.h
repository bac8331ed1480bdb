#pragma once

namespace vehicle {
class VehicleController;
}

// The car the player camera looks at: the vehicle camera's target when the scene's spawner has a
// camera with one, else the vehicle package's active vehicle (null when there is neither).
vehicle::VehicleController* ViewedVehicle();

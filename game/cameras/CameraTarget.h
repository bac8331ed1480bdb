#pragma once
#include "engine/core/Ref.h"

namespace vehicle {
class VehicleController;
}
namespace carkit {
class HoodCamera;
class WheelCamera;
} // namespace carkit

// What the vehicle camera follows: the vehicle and its camera mounts, looked up once and cached.
class CameraTarget {
public:
    CameraTarget() = default;
    explicit CameraTarget(vehicle::VehicleController* vehicle);

    engine::Ref<vehicle::VehicleController> playerVehicle;

    // Speed in km/h, 0 without a vehicle.
    float Speed() const;
    // The first hood mount under the vehicle (cached), or null without a vehicle.
    carkit::HoodCamera* HoodCamera();
    void SetHoodCamera(carkit::HoodCamera* mount);
    // The first wheel mount under the vehicle (cached), or null without a vehicle.
    carkit::WheelCamera* WheelCamera();

private:
    engine::Ref<carkit::HoodCamera> _hoodCamera;
    engine::Ref<carkit::WheelCamera> _wheelCamera;
};

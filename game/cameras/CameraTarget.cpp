/*
 * Holds the followed vehicle and finds its hood and wheel mounts on first use. A new vehicle needs
 * a new CameraTarget, because the cached mounts are not tied to playerVehicle.
 */
#include "game/cameras/CameraTarget.h"

#include "packages/carkit/HoodCamera.h"
#include "packages/carkit/WheelCamera.h"
#include "packages/vehicle/VehicleController.h"

CameraTarget::CameraTarget(vehicle::VehicleController* vehicle) : playerVehicle(vehicle) {}

float CameraTarget::Speed() const {
    vehicle::VehicleController* v = playerVehicle.get();
    // Metres per second to km/h: 10 gives 36.
    return v ? v->Speed() * 3.6f : 0;
}

carkit::HoodCamera* CameraTarget::HoodCamera() {
    vehicle::VehicleController* v = playerVehicle.get();
    if (!v) return nullptr;
    // An empty cache is searched again on the next call.
    if (!_hoodCamera) _hoodCamera = v->gameObject()->GetComponentInChildren<carkit::HoodCamera>(true);
    return _hoodCamera.get();
}

void CameraTarget::SetHoodCamera(carkit::HoodCamera* mount) { _hoodCamera = engine::Ref<carkit::HoodCamera>(mount); }

carkit::WheelCamera* CameraTarget::WheelCamera() {
    vehicle::VehicleController* v = playerVehicle.get();
    if (!v) return nullptr;
    if (!_wheelCamera) _wheelCamera = v->gameObject()->GetComponentInChildren<carkit::WheelCamera>(true);
    return _wheelCamera.get();
}

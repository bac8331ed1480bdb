/*
 * Puts the player camera rig where it belongs outside driving by setting its CameraMode and
 * hanging it on another transform. Start goes straight to the fly-through; FlyCameraOff and
 * CameraGarage then switch the one rig that Rig finds. FLY and GARAGE leave the rig's parent and
 * pose alone, so the parenting done here holds until another mode is set up.
 */
#include "game/cameras/CameraManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/tween/Tweener.h"
#include "game/cameras/CameraControl.h"
#include "game/cameras/CameraFly.h"
#include "game/cameras/VehicleCamera.h"
#include "game/vehicles/GarageSpawn.h"

using engine::Quaternion;
using engine::Vector3;

ENGINE_REGISTER(CameraManager) {
    t.Field("cameraFly", &CameraManager::cameraFly);
    t.Field("vehicleCamera", &CameraManager::vehicleCamera);
    t.Method("FlyCameraOn", &CameraManager::FlyCameraOn);
    t.Method("FlyCameraOff", &CameraManager::FlyCameraOff);
    t.Method("CameraGarage", &CameraManager::CameraGarage);
}

void CameraManager::Awake() { Instance = this; }

void CameraManager::Start() { FlyCameraOn(); }

void CameraManager::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

VehicleCamera* CameraManager::Rig() {
    // Looks the rig up when the reference is empty and keeps it; the result can still be null, so
    // callers check it.
    if (!vehicleCamera) vehicleCamera = engine::SceneObject::FindObjectOfType<VehicleCamera>();
    return vehicleCamera.get();
}

void CameraManager::FlyCameraOn() {
    CameraFly* fly = cameraFly.get();
    if (fly) fly->SetEnabled(true);
    VehicleCamera* rig = Rig();
    if (rig) rig->ChangeCamera(static_cast<int>(CameraMode::FLY));
    if (rig && fly && fly->cam) {
        rig->transform()->SetParent(fly->cam.get(), false);
        rig->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
    }
    // The route starts even without a rig.
    if (fly) fly->FindWaypoints();
}

void CameraManager::FlyCameraOff() {
    if (VehicleCamera* rig = Rig()) rig->ResetCameraToTps();
}

void CameraManager::CameraGarage() {
    CameraFly* fly = cameraFly.get();
    if (fly) {
        fly->SetEnabled(false);
        // A leg's tween could go on moving the camera after the component is disabled, so it is
        // killed too.
        if (fly->cam) engine::Tweener::Kill(*fly->cam->gameObject());
    }
    GarageSpawn* garage = GarageSpawn::Instance.get();
    VehicleCamera* rig = Rig();
    // The fly-through has stopped by now, even when there is no garage mount to go to.
    if (!rig || !garage || !garage->camPos) return;
    rig->ChangeCamera(static_cast<int>(CameraMode::GARAGE));
    rig->transform()->SetParent(garage->camPos->transform(), false);
    rig->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
}

/*
 * Gives the mission code static access to the canvas, camera, spawner, pause popup and analytics.
 * Each call looks its counterpart up afresh and keeps no state, so results follow whatever the
 * scene holds at that moment. Lookups go from the most specific source to a wider fallback, and
 * callers must expect null when both fail.
 */
#include "game/modes/MissionFlow.h"

#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Sprite.h"
#include "game/cameras/VehicleCamera.h"
#include "game/modes/MissionPopup.h"
#include "game/state/GameData.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/PausePopup.h"
#include "game/vehicles/VehicleSpawner.h"
#include "packages/carkit/CarKitSceneManager.h"
#include "packages/services/AnalyticsManager.h"
#include "packages/vehicle/VehicleController.h"

namespace {
// Prefers the rig the scene manager names as active; the scene-wide search covers a missing rig or
// one without a VehicleCamera.
VehicleCamera* PlayerCamera() {
    engine::SceneObject* rig = carkit::CarKitSceneManager::activePlayerCamera();
    if (VehicleCamera* cam = rig ? rig->GetComponent<VehicleCamera>() : nullptr) return cam;
    return engine::SceneObject::FindObjectOfType<VehicleCamera>();
}
// Null when the canvas, its pause popup or the PausePopup component is missing, which turns
// Restart and BackToMenu into no-ops.
PausePopup* ThePausePopup() {
    BeamCanvas* canvas = BeamCanvas::Instance.get();
    return canvas && canvas->popupPause ? canvas->popupPause->GetComponent<PausePopup>() : nullptr;
}
} // namespace

engine::Ref<MissionPopup> MissionFlow::Popup() {
    if (BeamCanvas* canvas = BeamCanvas::Instance.get(); canvas && canvas->missionPopup)
        if (auto* p = canvas->missionPopup->GetComponent<MissionPopup>()) return p;
    return engine::SceneObject::FindObjectOfType<MissionPopup>(true);
}

void MissionFlow::OpenPause() {
    if (BeamCanvas* canvas = BeamCanvas::Instance.get()) canvas->OpenPause();
}

void MissionFlow::ClosePause() {
    if (BeamCanvas* canvas = BeamCanvas::Instance.get()) canvas->ClosePause();
}

void MissionFlow::DestroyBrokenPopup() {
    if (BeamCanvas* canvas = BeamCanvas::Instance.get(); canvas && canvas->popupBroken)
        engine::SceneObject::Destroy(canvas->popupBroken.get());
}

// The fly flag acts on a VehicleCamera alone; when the main camera's transform is returned
// instead, no mode changes.
engine::Transform* MissionFlow::CameraRig(bool fly) {
    if (VehicleCamera* cam = PlayerCamera()) {
        if (fly) cam->cameraMode = CameraMode::FLY;
        return cam->transform();
    }
    engine::Camera* main = engine::Camera::main();
    return main ? main->transform() : nullptr;
}

void MissionFlow::ResetCameraToTps() {
    if (VehicleCamera* cam = PlayerCamera()) cam->ResetCameraToTps();
}

// Falls through to the active vehicle at any gap in the chain: no spawner, no current car, or a
// car without a controller.
vehicle::VehicleController* MissionFlow::PlayerCar() {
    if (VehicleSpawner* spawner = VehicleSpawner::Instance.get())
        if (engine::SceneObject* car = spawner->GetCurrentCar())
            if (auto* v = car->GetComponent<vehicle::VehicleController>()) return v;
    return vehicle::VehicleController::Active();
}

// A camera that has no target yields null; the active vehicle is used when there is no camera at
// all.
vehicle::VehicleController* MissionFlow::FollowedVehicle() {
    if (VehicleCamera* cam = PlayerCamera()) return cam->cameraTarget.playerVehicle.get();
    return vehicle::VehicleController::Active();
}

std::shared_ptr<engine::Sprite> MissionFlow::RewardIcon(int i) {
    auto data = GameData::missionsData();
    // The index is checked before the cast to an unsigned type. With 3 icons, both -1 and 3 give
    // null.
    if (!data || i < 0 || i >= static_cast<int>(data->rewardIcons.size())) return nullptr;
    return engine::Resources::TryLoad<engine::Sprite>(data->rewardIcons[static_cast<std::size_t>(i)]);
}

void MissionFlow::Restart() {
    if (PausePopup* p = ThePausePopup()) p->ButtonRestart();
}

void MissionFlow::BackToMenu() {
    if (PausePopup* p = ThePausePopup()) p->ButtonMenu();
}

void MissionFlow::ReportStart(int missionIndex) { services::AnalyticsManager::StartMission(missionIndex); }

void MissionFlow::ReportEnd(int missionIndex, const std::string& result) {
    services::AnalyticsManager::OverMission(missionIndex, result);
}

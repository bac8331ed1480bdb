#include "game/modes/MissionFlow.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Sprite.h"
#include "game/modes/MissionPopup.h"
#include "game/state/GameData.h"
#include "packages/vehicle/VehicleController.h"

engine::Ref<MissionPopup> MissionFlow::Popup() {
    return engine::SceneObject::FindObjectOfType<MissionPopup>(true);
}

void MissionFlow::OpenPause() {}

void MissionFlow::ClosePause() {}

void MissionFlow::DestroyBrokenPopup() {}

engine::Transform* MissionFlow::CameraRig(bool) {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->transform() : nullptr;
}

void MissionFlow::ResetCameraToTps() {}

vehicle::VehicleController* MissionFlow::PlayerCar() { return vehicle::VehicleController::Active(); }

std::shared_ptr<engine::Sprite> MissionFlow::RewardIcon(int i) {
    auto data = GameData::missionsData();
    if (!data || i < 0 || i >= static_cast<int>(data->rewardIcons.size())) return nullptr;
    return engine::Resources::TryLoad<engine::Sprite>(data->rewardIcons[static_cast<std::size_t>(i)]);
}

void MissionFlow::ReportStart(int missionIndex) { engine::Log::Info("mission start ", missionIndex); }

void MissionFlow::ReportEnd(int missionIndex, const std::string& result) {
    engine::Log::Info("mission end ", missionIndex, " ", result);
}

void MissionFlow::Restart() {}

void MissionFlow::BackToMenu() {}

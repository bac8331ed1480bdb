#pragma once
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace engine {
class Sprite;
class Transform;
} // namespace engine
namespace vehicle {
class VehicleController;
}
class MissionPopup;

// Where the scoring and mission runtime meet the rest of the play scene: the gameplay canvas, the player
// camera, the player's car and the analytics layer. Each call does nothing when its counterpart
// is absent from the scene.
struct MissionFlow {
    // The gameplay canvas's mission popup, or the first one in the scene.
    static engine::Ref<MissionPopup> Popup();
    // Hide / show the HUD pieces the canvas hides while paused.
    static void OpenPause();
    static void ClosePause();
    // Removes the wrecked-car popup so it cannot cover the results.
    static void DestroyBrokenPopup();
    // The player camera's rig; fly true first switches the camera to its free fly mode.
    static engine::Transform* CameraRig(bool fly);
    // Back to the chase view behind the car.
    static void ResetCameraToTps();
    // The player's car: the spawner's current car, else the active vehicle.
    static vehicle::VehicleController* PlayerCar();
    // The vehicle the player camera follows, else the active vehicle.
    static vehicle::VehicleController* FollowedVehicle();
    // Medal picture of star index i (0 = first star), or null.
    static std::shared_ptr<engine::Sprite> RewardIcon(int i);
    // The pause popup's restart (reloads the play scene) and back-to-menu.
    static void Restart();
    static void BackToMenu();
    static void ReportStart(int missionIndex);
    static void ReportEnd(int missionIndex, const std::string& result);
};

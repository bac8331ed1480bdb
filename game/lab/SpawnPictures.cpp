/*
 * Renders a still of a car standing at a map's spawn point and saves it as a PNG. Each picture
 * enters play on the map, runs the engine until the car has settled, then draws one frame through
 * a temporary camera into an off-screen texture. The batch run walks the preset's scenes and their
 * icon names, using an icon's index as the spawn index. A failed picture makes the batch's result
 * false but does not stop the rest.
 */
#include "game/lab/SpawnPictures.h"

#include <memory>
#include <system_error>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "game/cameras/VehicleCamera.h"
#include "game/lab/FreeRide.h"
#include "game/state/GameData.h"
#include "game/state/PublishPreset.h"
#include "game/state/Publisher.h"
#include "game/vehicles/VehicleSpawner.h"

using engine::Log;

namespace {
// Long enough for the car to drop onto its wheels and come to rest.
constexpr double kSettleSeconds = 3.5;
// With 3.5 s of settling this gives 105 frames.
constexpr double kFrameSeconds = 1.0 / 30.0;
// The picture's eye: m behind the car and above it, and how far ahead of the car it looks.
constexpr float kBack = 11;
// With the look point 14 m ahead at the car's height, the view drops 4.5 m over 25 m, about 10
// degrees downwards.
constexpr float kUp = 4.5f;
constexpr float kAhead = 14;
} // namespace

bool SpawnPictures::Write(const std::string& map, int spawn, int width, int height, const std::filesystem::path& file) {
    engine::Engine& engine = engine::Engine::Current();
    engine::RenderModule* render = engine.GetModule<engine::RenderModule>();
    if (!render || !render->drawsPixels()) {
        Log::Error("spawn pictures: no renderer with pictures");
        return false;
    }
    // Play must be entered before the lookups below, which read the spawner, its camera and the
    // current car.
    if (!FreeRide::EnterPlay(map, 0, spawn)) return false;
    engine.RunFrames(static_cast<int>(kSettleSeconds / kFrameSeconds), kFrameSeconds);
    const VehicleSpawner* spawner = VehicleSpawner::Instance.get();
    const VehicleCamera* rig = spawner ? spawner->activePlayerCamera.get() : nullptr;
    const engine::Camera* chase = rig ? rig->actualCamera.get() : nullptr;
    const engine::SceneObject* car = spawner ? spawner->GetCurrentCar() : nullptr;
    if (!chase || !car) {
        Log::Error("spawn pictures: no car or no camera at spawn point ", spawn, " of \"", map, "\"");
        return false;
    }
    // Further back and higher than the chase view, so the place shows around the car.
    const engine::Transform* t = car->transform();
    engine::Vector3 ahead = t->forward();
    // Flattened so that a car resting on a slope does not tilt the offsets. A car pointing almost
    // straight up or down leaves too short a vector to normalize, hence the fallback to the
    // world's forward.
    ahead.y = 0;
    ahead = ahead.sqrMagnitude() > 1e-6f ? ahead.normalized() : engine::Vector3::forward();
    engine::SceneObject* eye = engine::SceneObject::Create("SpawnPictureCamera");
    eye->transform()->SetPosition(t->position() - ahead * kBack + engine::Vector3::up() * kUp);
    eye->transform()->LookAt(t->position() + ahead * kAhead);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->fieldOfView = 55;
    // The chase camera's clip planes are reused, so the picture cuts off near and far at the same
    // distances as the game view.
    camera->nearClipPlane = chase->nearClipPlane;
    camera->farClipPlane = chase->farClipPlane;
    auto target = std::make_shared<engine::RenderTexture>(width, height, 24);
    camera->SetTargetTexture(target);
    camera->Render();
    const std::shared_ptr<engine::Texture> picture = target->ReadPixels();
    // The pixels are already read back, so the eye can go before the save, and no later return
    // leaves it in the scene.
    engine::SceneObject::DestroyImmediate(eye);
    std::error_code ec;
    // The error code overload does not throw; a folder that could not be made shows up as a failed
    // save below.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!picture || !picture->SavePNG(file)) {
        Log::Error("spawn pictures: cannot write ", file.string());
        return false;
    }
    Log::Info("spawn pictures: ", map, " #", spawn + 1, " written to ", file.string());
    return true;
}

bool SpawnPictures::WriteAll(const std::filesystem::path& dir, int width, int height) {
    const auto publisher = GameData::Publisher();
    if (!publisher || !publisher->preset) {
        Log::Error("spawn pictures: no publishing preset");
        return false;
    }
    bool ok = true;
    for (const SceneInfo& map : publisher->preset->scenes)
        for (std::size_t i = 0; i < map.sceneSpawnIcons.size(); ++i) {
            // The picture's name comes from content: a plain relative name, or it is skipped.
            const std::string file = map.sceneSpawnIcons[i] + ".png";
            if (engine::Resources::ResolveFile(file).empty()) {
                Log::Error("spawn pictures: \"", map.sceneSpawnIcons[i], "\" of \"", map.name, "\" is not a plain content name");
                ok = false;
                continue;
            }
            // Write stands first so that it still runs after an earlier failure; with ok in front,
            // the && would skip the remaining pictures.
            ok = Write(map.name, static_cast<int>(i), width, height, dir / file) && ok;
        }
    return ok;
}

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
}
class VehicleSpawner;

// The scene flow of a map scene. When the scene is created it keeps the object group that matches
// SessionData's game state (menu, garage or play), fills it from the preset (canvas, spawn points,
// menu camera path) and destroys the other two. Every scene change goes through its operations.
class GamemodeSelector : public engine::Behaviour {
    ENGINE_COMPONENT(GamemodeSelector, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> MenuObjects;
    engine::Ref<engine::SceneObject> PlaymodeObjects;
    engine::Ref<engine::SceneObject> GarageObjects;
    // Placeholders replaced by the preset's menu and gameplay canvases.
    engine::Ref<engine::SceneObject> menuGui;
    engine::Ref<engine::SceneObject> playmodeGui;
    // The scene's vehicle spawner; it gets the map's spawn points.
    engine::Ref<VehicleSpawner> spawner;
    // Placeholder replaced by the map's menu camera path.
    engine::Ref<engine::SceneObject> cameraWaypoints;

    // The live selector.
    static inline engine::Ref<GamemodeSelector> Instance;

    // --- Scene operations (they need a live SessionData; without one they log and do nothing) ---
    // Menu state, the first map of the preset.
    static void LoadMenu();
    // Garage state, the active scene again.
    static void LoadGarage();
    // Play state, the scene named by currentScene.
    static void LoadPlaymode();
    // After 0.1 s of real time: time scale 1, then LoadPlaymode.
    static void LoadPlayModeWithDelay();
    // Play state in the editor scene "LE_ExampleEditor".
    static void LoadMapEditor();
    // Play state without a scene load (the editor loads the saved level itself).
    static void LoadSavedMap();
    // Menu state, the first map of the preset.
    static void ExitMapEditor();

    // Position in the preset's scene list of the last entry named currentScene; 0 when none is.
    static int MapIndex();

    void Awake() override;
    void OnDestroy() override;

private:
    void ShowPlaymode(int mapIndex);
    void ShowGarage();
    void ShowMenu(int mapIndex);
    static engine::Routine DelayedPlaymode();
};

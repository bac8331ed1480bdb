/*
 * Turns a request for a menu, garage or play session into a scene load, then arranges the loaded
 * scene to match. The static operations write the wanted state, and sometimes a scene name, into
 * SessionData before loading. The selector in the new scene reads that state in Awake and runs one
 * of the Show methods. SessionData is thus the sole link between the two halves, and the state
 * must be set before the load starts. Canvases, spawn points and camera paths come from the
 * publishing preset, indexed by the current map.
 */
#include "game/state/GamemodeSelector.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/GuiData.h"
#include "game/state/SessionData.h"
#include "game/vehicles/SpawnPoints.h"
#include "game/vehicles/VehicleSpawner.h"
#include "packages/services/AdsManager.h"

using engine::SceneObject;
using States = SessionData::GameStates;

ENGINE_REGISTER(GamemodeSelector) {
    t.Field("MenuObjects", &GamemodeSelector::MenuObjects);
    t.Field("PlaymodeObjects", &GamemodeSelector::PlaymodeObjects);
    t.Field("GarageObjects", &GamemodeSelector::GarageObjects);
    t.Field("menuGui", &GamemodeSelector::menuGui);
    t.Field("playmodeGui", &GamemodeSelector::playmodeGui);
    t.Field("spawner", &GamemodeSelector::spawner);
    t.Field("cameraWaypoints", &GamemodeSelector::cameraWaypoints);
}

namespace {
// Takes the operation's name for the log, so a call made without a session can be traced to its
// origin.
SessionData* Session(const char* what) {
    SessionData* s = SessionData::Instance.get();
    if (!s) engine::Log::Error("GamemodeSelector: ", what, " needs the session object; nothing loaded");
    return s;
}

// The pointer does not own the preset, so callers use it within one call and do not keep it.
const PublishPreset* Preset() {
    auto pub = GameData::Publisher();
    return pub && pub->preset ? pub->preset.get() : nullptr;
}

std::string FirstSceneName() {
    const PublishPreset* p = Preset();
    if (!p || p->scenes.empty()) {
        engine::Log::Error("GamemodeSelector: the preset lists no map scene");
        return {};
    }
    return p->scenes.front().name;
}

// An empty name, which FirstSceneName returns when the preset lists no map, is skipped here.
void Load(const std::string& name) {
    if (!name.empty()) engine::SceneManager::LoadScene(name);
}

void DestroyObject(engine::Ref<SceneObject>& r) {
    if (SceneObject* o = r.get()) SceneObject::Destroy(o);
}
} // namespace

namespace {
// One scene operation: the new state, optionally a new currentScene, then the load of currentScene
// (or of the active scene again) and the volume back up.
enum class Target { CurrentScene, ActiveScene, None };
// The state is stored first because the next scene's selector chooses its object group from it. A
// null scene keeps currentScene, so LoadPlaymode reopens the map already chosen, while LoadMenu
// passes a name that replaces it.
void Change(const char* what, States state, Target target, const std::string* scene = nullptr) {
    SessionData* s = Session(what);
    if (!s) return;
    s->CurrentGameState = state;
    if (scene) s->currentScene = *scene;
    if (target == Target::CurrentScene) Load(s->currentScene);
    else if (target == Target::ActiveScene) Load(engine::SceneManager::GetActiveScene().name());
    GameData::SetVolumeToMixers();
}
} // namespace

void GamemodeSelector::LoadMenu() {
    const std::string first = FirstSceneName();
    Change("LoadMenu", States::Menu, Target::CurrentScene, &first);
}

// Reloading the active scene leaves currentScene alone, so a later LoadPlaymode still goes to the
// chosen map.
void GamemodeSelector::LoadGarage() { Change("LoadGarage", States::Garage, Target::ActiveScene); }

void GamemodeSelector::LoadPlaymode() { Change("LoadPlaymode", States::Playmode, Target::CurrentScene); }

void GamemodeSelector::LoadPlayModeWithDelay() {
    SessionData* s = Session("LoadPlayModeWithDelay");
    if (!s) return;
    // The session object owns the wait: it outlives the scene that asked for it.
    s->StartRoutine(DelayedPlaymode());
}

// Waits in real time because a wait in game time would not end while the time scale is 0. The
// scale returns to 1 before the load, so the new scene does not start paused.
engine::Routine GamemodeSelector::DelayedPlaymode() {
    co_await engine::WaitForSecondsRealtime(0.1);
    engine::Time::SetTimeScale(1);
    LoadPlaymode();
}

void GamemodeSelector::LoadMapEditor() {
    const std::string editor = GameConstants::EditorScene;
    Change("LoadMapEditor", States::Playmode, Target::CurrentScene, &editor);
}

void GamemodeSelector::LoadSavedMap() { Change("LoadSavedMap", States::Playmode, Target::None); }

void GamemodeSelector::ExitMapEditor() {
    const std::string first = FirstSceneName();
    Change("ExitMapEditor", States::Menu, Target::CurrentScene, &first);
}

// The loop does not stop at a match, so with scenes A, B, A and currentScene A the result is 2.
// The 0 returned without a preset or session is no proof that a scene 0 exists, hence the size
// checks in the Show methods.
int GamemodeSelector::MapIndex() {
    const PublishPreset* p = Preset();
    SessionData* s = SessionData::Instance.get();
    if (!p || !s) return 0;
    int index = 0;
    for (std::size_t i = 0; i < p->scenes.size(); ++i)
        if (p->scenes[i].name == s->currentScene) index = static_cast<int>(i);
    return index;
}

// The first selector to wake takes the Instance slot and a later one leaves it alone. State None,
// like a missing session, changes no group.
void GamemodeSelector::Awake() {
    if (!Instance) Instance = this;
    SessionData* s = SessionData::Instance.get();
    if (!s) {
        engine::Log::Warning("GamemodeSelector: no session object; the scene keeps its groups as they are");
        return;
    }
    const int map = MapIndex();
    switch (s->CurrentGameState) {
    case States::Playmode: ShowPlaymode(map); break;
    case States::Garage: ShowGarage(); break;
    case States::Menu: ShowMenu(map); break;
    case States::None: break;
    }
}

void GamemodeSelector::OnDestroy() {
    // The comparison keeps a selector that never held the slot from clearing another one's entry.
    if (Instance.get() == this) Instance.Reset();
}

// Fills the play group, switches it on and then removes the other two. A missing canvas or spawn
// set is logged and the remaining steps still run, so the scene opens with whatever the preset
// provides.
void GamemodeSelector::ShowPlaymode(int mapIndex) {
    const PublishPreset* p = Preset();
    DestroyObject(playmodeGui);
    SceneObject* group = PlaymodeObjects.get();
    if (p && p->guiData && p->guiData->playmodeGui && group) SceneObject::Instantiate(*p->guiData->playmodeGui, group->transform());
    else engine::Log::Error("GamemodeSelector: no gameplay canvas (preset guiData.playmodeGui) or no play group");
    VehicleSpawner* sp = spawner.get();
    // Stays null for a missing preset or an index past the scene list, such as index 0 with an
    // empty list; both end in the error branch below.
    const std::shared_ptr<engine::Template> points =
        p && mapIndex < static_cast<int>(p->scenes.size()) ? p->scenes[static_cast<std::size_t>(mapIndex)].spawnPoints : nullptr;
    if (sp && points) {
        SceneObject* set = SceneObject::Instantiate(*points, sp->transform());
        // A SpawnPoints component decides the points and their order. The spawner receives its
        // list as a whole, replacing any points set in the scene.
        if (SpawnPoints* list = set->GetComponent<SpawnPoints>()) {
            sp->spawnPoints = list->spawnPoints;
        } else {
            // A bare set: its children are the points, in order.
            sp->spawnPoints.clear();
            for (const auto& child : set->children()) sp->spawnPoints.emplace_back(child->transform());
        }
    } else {
        engine::Log::Error("GamemodeSelector: no vehicle spawner or no spawn point set for map ", mapIndex);
    }
    if (group) group->SetActive(true);
    DestroyObject(MenuObjects);
    DestroyObject(GarageObjects);
    services::AdsManager::GamePlayStart();
    // Asks for a rating when the counter is exactly 1, then stores 10 so that the next entry does
    // not ask again.
    if (GameData::CarsOpened() == 1) {
        GameData::TryShowRate();
        GameData::CarsOpened(10);
    }
}

// Needs no map index or preset: the garage group is used as the scene holds it.
void GamemodeSelector::ShowGarage() {
    if (SceneObject* g = GarageObjects.get()) g->SetActive(true);
    DestroyObject(MenuObjects);
    DestroyObject(PlaymodeObjects);
}

// Mirrors ShowPlaymode for the menu group, with the camera path in place of spawn points.
void GamemodeSelector::ShowMenu(int mapIndex) {
    const PublishPreset* p = Preset();
    DestroyObject(menuGui);
    SceneObject* group = MenuObjects.get();
    if (p && p->guiData && p->guiData->menuGui && group) SceneObject::Instantiate(*p->guiData->menuGui, group->transform());
    else engine::Log::Error("GamemodeSelector: no menu canvas (preset guiData.menuGui) or no menu group");
    if (p && mapIndex < static_cast<int>(p->scenes.size())) {
        const auto& path = p->scenes[static_cast<std::size_t>(mapIndex)].cameraWayponts;
        SceneObject* placeholder = cameraWaypoints.get();
        // The path takes the placeholder's place in the hierarchy, so the parent is read before
        // the placeholder is destroyed. Without a placeholder the menu group becomes the parent.
        engine::Transform* parent = placeholder ? placeholder->transform()->parent() : (group ? group->transform() : nullptr);
        if (path) SceneObject::Instantiate(*path, parent);
        // Removed even when the map has no path of its own.
        if (placeholder) SceneObject::Destroy(placeholder);
    }
    if (group) group->SetActive(true);
    DestroyObject(PlaymodeObjects);
    DestroyObject(GarageObjects);
    // Returning to the menu drops the spawn index left by earlier play.
    if (SessionData* s = SessionData::Instance.get()) s->currentSpawn = 0;
    engine::Resources::UnloadUnusedAssets();
    // Same one-time rule as in ShowPlaymode, but with its own counter, so the menu and play mode
    // can each ask once.
    if (GameData::MenuOpened() == 1) {
        GameData::TryShowRate();
        GameData::MenuOpened(10);
    }
}

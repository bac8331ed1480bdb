/*
 * Claims the single session slot, fills it with the player's stored choices and keeps it across
 * scene loads. Awake restores the car and its paint, Start then picks the first map and starts the
 * ads, and OnDestroy gives the slot back. Start and OnDestroy compare Instance with this, because
 * a duplicate turned away in Awake must not act as the session.
 */
#include "game/state/SessionData.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "packages/services/AdsManager.h"
#include "packages/services/MediationService.h"

ENGINE_REGISTER(SessionData) {
    t.Field("CurrentMode", &SessionData::CurrentMode);
    t.Field("_originalScale", &SessionData::_originalScale);
    t.Field("CurrentGameState", &SessionData::CurrentGameState);
    t.Field("lastSpawnedCar", &SessionData::lastSpawnedCar);
    t.Field("currentCar", &SessionData::currentCar);
    t.Field("currentColor", &SessionData::currentColor);
    t.Field("currentSpawn", &SessionData::currentSpawn);
    t.Field("currentMission", &SessionData::currentMission);
    t.Field("currentScene", &SessionData::currentScene);
    t.Field("trafficAmount", &SessionData::trafficAmount);
    t.Field("_adsInitialized", &SessionData::_adsInitialized);
}

void SessionData::Awake() {
    if (SessionData* other = Instance.get(); other && other != this) {
        engine::SceneObject::Destroy(gameObject());
        return;
    }
    Instance = this;
    _originalScale = engine::Vector2(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    CurrentGameState = GameStates::Menu;
    // The stored car and its stored paint are the choice until the player makes another.
    currentCar = GameData::CurrentCar();
    const auto& cars = GameData::carInfos();
    // An index outside the list leaves currentColor as it was: with 5 cars only 0 to 4 look up a
    // paint, falling back to that car's defaultColor.
    if (currentCar >= 0 && currentCar < static_cast<int>(cars.size()))
        currentColor = PrefsSaver::GetInt(GameConstants::CarColorKey(currentCar), cars[static_cast<std::size_t>(currentCar)].defaultColor);
    // Detached first, so that surviving a scene load does not hang on a parent belonging to the
    // scene.
    if (gameObject()->transform()->parent()) gameObject()->transform()->SetParent(nullptr);
    engine::SceneObject::DontDestroyOnLoad(gameObject());
    if (!services::MediationService::Instance) gameObject()->AddComponent<services::MediationService>()->Initialize();
    // The id is kept because OnDestroy needs it to remove this listener.
    lowMemoryListener_ = engine::Application::lowMemory.AddListener([] {
        const int released = engine::Resources::UnloadUnusedAssets();
        engine::Log::Info("Low memory: released ", released, " unused assets");
    });
}

void SessionData::Start() {
    if (Instance.get() != this) return;
    auto pub = GameData::Publisher();
    if (pub && pub->preset && !pub->preset->scenes.empty()) currentScene = pub->preset->scenes.front().name;
    else engine::Log::Error("SessionData: the preset lists no map scene");
    if (!_adsInitialized) {
        // The callback goes through a Ref, so an answer arriving after this object is destroyed
        // changes nothing.
        engine::Ref<SessionData> self(this);
        services::AdsManager::Init([self] {
            if (SessionData* s = self.get()) s->_adsInitialized = true;
        });
    }
}

void SessionData::OnDestroy() {
    engine::Application::lowMemory.RemoveListener(lowMemoryListener_);
    if (Instance.get() == this) Instance.Reset();
}

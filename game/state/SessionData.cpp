#include "game/state/SessionData.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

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
    CurrentGameState = GameStates::Menu;
    if (gameObject()->transform()->parent()) gameObject()->transform()->SetParent(nullptr);
    engine::SceneObject::DontDestroyOnLoad(gameObject());
}

void SessionData::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

/*
 * Asks the car kit's demo spawner for a car once, in Start. Awake publishes Instance, then
 * destroys the whole object when there is no session or the session is in a state other than play.
 */
#include "game/vehicles/PlayerVehicleManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/SessionData.h"
#include "packages/carkit/DemoVehicleSpawner.h"

ENGINE_REGISTER(PlayerVehicleManager) { t.Field("demoSpawnerCanvas", &PlayerVehicleManager::demoSpawnerCanvas); }

void PlayerVehicleManager::Awake() {
    Instance = this;
    SessionData* session = SessionData::Instance.get();
    if (!session || session->CurrentGameState != SessionData::GameStates::Playmode) engine::SceneObject::Destroy(gameObject());
}

void PlayerVehicleManager::Start() {
    engine::SceneObject* canvas = demoSpawnerCanvas.get();
    auto* spawner = canvas ? canvas->GetComponent<carkit::DemoVehicleSpawner>() : nullptr;
    if (!spawner) {
        engine::Log::Warning("PlayerVehicleManager: no demo spawner; no car");
        return;
    }
    spawner->Spawn();
}

void PlayerVehicleManager::OnDestroy() {
    // Clears Instance only while it still points here, so a later manager keeps its place.
    if (Instance.get() == this) Instance.Reset();
}

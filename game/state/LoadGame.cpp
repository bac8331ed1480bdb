/*
 * Starts the frame-rate counter, then leaves the boot scene from a routine, so Start returns
 * without waiting for the delay.
 */
#include "game/state/LoadGame.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/FPSCounter.h"

ENGINE_REGISTER(LoadGame) { t.Field("delay", &LoadGame::delay); }

void LoadGame::Start() {
    FPSCounter::ActivateFPSCounter();
    StartRoutine(Load());
}

engine::Routine LoadGame::Load() {
    co_await engine::WaitForSeconds(delay);
    // Build positions count from 0, so position 1 exists only with two scenes or more.
    if (engine::SceneManager::sceneCountInBuildSettings() < 2) {
        engine::Log::Error("LoadGame: the build order lists no map scene at position 1");
        co_return;
    }
    engine::SceneManager::LoadScene(1);
}

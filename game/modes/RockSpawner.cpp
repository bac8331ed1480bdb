/*
 * Drops rocks from three independent loops that Start sets going. The loops run from the beginning
 * and poll isActivated, so ActivateMe only has to raise the flag, and a place's first rock follows
 * within about 2 s. Nothing here lowers the flag again.
 */
#include "game/modes/RockSpawner.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/GameData.h"

ENGINE_REGISTER(RockSpawner) {
    t.Field("isActivated", &RockSpawner::isActivated);
    t.Field("spawns", &RockSpawner::spawns);
    t.Field("rockTemplates", &RockSpawner::rockTemplates);
    t.Field("dust", &RockSpawner::dust);
    t.Field("rockLifetime", &RockSpawner::rockLifetime);
    t.Method("ActivateMe", &RockSpawner::ActivateMe);
}

void RockSpawner::Start() {
    if (dust) dust->SetActive(false);
    if (spawns.size() < 3) engine::Log::Warning("RockSpawner \"", gameObject()->name, "\" has ", spawns.size(), " of its 3 spawn places");
    for (int i = 0; i < 3; ++i) StartRoutine(SpawnLoop(i));
}

engine::Routine RockSpawner::SpawnLoop(int spawnIndex) {
    co_await engine::NextFrame();
    for (;;) {
        // Looked up on every pass; a missing place just leaves this loop idle.
        engine::Transform* place = spawnIndex < static_cast<int>(spawns.size()) ? spawns[static_cast<std::size_t>(spawnIndex)].get() : nullptr;
        if (isActivated && place && !rockTemplates.empty()) {
            // pick indexes the list directly, so the upper bound must be exclusive.
            const int pick = engine::Random::Range(0, static_cast<int>(rockTemplates.size()));
            if (const auto& tmpl = rockTemplates[static_cast<std::size_t>(pick)]) {
                engine::SceneObject* rock = engine::SceneObject::Instantiate(*tmpl, place);
                const float s = engine::Random::Range(0.8f, 1.0f);
                rock->transform()->SetLocalScale({s, s, s});
                // A lifetime of 0 or less falls back to 12 s. With 12 s and at least 1.5 s between
                // drops, a place holds at most about 8 rocks, all three about 24.
                engine::SceneObject::Destroy(rock, rockLifetime > 0 ? rockLifetime : 12.0f);
            }
        }
        co_await engine::WaitForSeconds(engine::Random::Range(1.5f, 2.0f));
    }
}

void RockSpawner::ActivateMe() {
    isActivated = true;
    if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();
    if (dust && GameData::GraphicQuality() > 1) dust->SetActive(true);
}

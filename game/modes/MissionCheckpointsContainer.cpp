/*
 * Runs a checkpoint course by index. Awake hides the gates, FirstCheckPoint starts at index 0 and
 * each NextCheckPoint adds one; both end in ShowCheckPoint, which activates the gate at that
 * index.
 */
#include "game/modes/MissionCheckpointsContainer.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/MissionCheckpoint.h"
#include "game/modes/MissionsManager.h"

ENGINE_REGISTER(MissionCheckpointsContainer) {
    t.Field("checkpoints", &MissionCheckpointsContainer::checkpoints);
    t.Field("currentCheckPoint", &MissionCheckpointsContainer::currentCheckPoint);
}

void MissionCheckpointsContainer::Awake() {
    MissionsManager* manager = MissionsManager::Instance.get();
    for (const auto& c : checkpoints) {
        if (!c) continue;
        c->gameObject()->SetActive(false);
        if (manager && manager->checkPointTemplate) engine::SceneObject::Instantiate(*manager->checkPointTemplate, c->transform());
    }
}

void MissionCheckpointsContainer::FirstCheckPoint() {
    currentCheckPoint = 0;
    ShowCheckPoint();
}

void MissionCheckpointsContainer::NextCheckPoint() {
    ++currentCheckPoint;
    ShowCheckPoint();
}

void MissionCheckpointsContainer::ShowCheckPoint() {
    // Stepping past the last gate is normal: with 4 gates, index 4 shows nothing. A null entry
    // still takes up its index.
    if (currentCheckPoint < 0 || currentCheckPoint >= static_cast<int>(checkpoints.size())) return;
    if (MissionCheckpoint* c = checkpoints[static_cast<std::size_t>(currentCheckPoint)].get()) c->gameObject()->SetActive(true);
}

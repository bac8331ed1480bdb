/*
 * Looks the mission up through the manager at each call, so listeners hold no stale mission.
 */
#include "game/modes/MissionListener.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionsManager.h"

ENGINE_REGISTER(MissionListener) {}

Mission* MissionListener::CurrentMission() {
    MissionsManager* m = MissionsManager::Instance.get();
    return m ? m->currentMission.get() : nullptr;
}

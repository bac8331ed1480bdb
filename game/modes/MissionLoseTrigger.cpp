/*
 * Firing hands the loss to the parent mission, if any.
 */
#include "game/modes/MissionLoseTrigger.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"

ENGINE_REGISTER(MissionLoseTrigger) {}

void MissionLoseTrigger::Action() {
    if (Mission* m = ParentMission()) m->LoseMission();
}

/*
 * When fired, triggers the enclosing mission; without one it does nothing.
 */
#include "game/modes/MissionStartTrigger.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"

ENGINE_REGISTER(MissionStartTrigger) {}

void MissionStartTrigger::Action() {
    if (Mission* m = ParentMission()) m->TriggerMission();
}

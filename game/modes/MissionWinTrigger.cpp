/*
 * When fired, wins the enclosing mission; without one it does nothing.
 */
#include "game/modes/MissionWinTrigger.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"

ENGINE_REGISTER(MissionWinTrigger) {}

void MissionWinTrigger::Action() {
    if (Mission* m = ParentMission()) m->WinMission();
}

/*
 * When fired, gives the enclosing mission its star value; without a mission nothing happens.
 */
#include "game/modes/MissionStarTrigger.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"

ENGINE_REGISTER(MissionStarTrigger) { t.Field("star", &MissionStarTrigger::star); }

void MissionStarTrigger::Action() {
    if (Mission* m = ParentMission()) m->SetStars(star);
}

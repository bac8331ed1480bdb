/*
 * Passes its firing on to the referenced rock spawner, if there is one.
 */
#include "game/modes/RockTrigger.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/RockSpawner.h"

ENGINE_REGISTER(RockTrigger) { t.Field("rockSpawner", &RockTrigger::rockSpawner); }

void RockTrigger::Action() {
    if (rockSpawner) rockSpawner->ActivateMe();
}

/*
 * Registers the row's four references by name; the component adds no behaviour itself.
 */
#include "game/state/MissionGoal.h"

#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(MissionGoal) {
    t.Field("check", &MissionGoal::check);
    t.Field("desc", &MissionGoal::desc);
    t.Field("fill", &MissionGoal::fill);
    t.Field("progress", &MissionGoal::progress);
}

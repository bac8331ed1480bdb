/*
 * Reports this tile to the live mission selector, handing over the tile itself rather than its
 * index; with no selector the call does nothing. SelectMe is also registered by name.
 */
#include "game/modes/MissionToSelect.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/MissionSelector.h"

ENGINE_REGISTER(MissionToSelect) {
    t.Field("index", &MissionToSelect::index);
    t.Field("sceneName", &MissionToSelect::sceneName);
    t.Field("portrait", &MissionToSelect::portrait);
    t.Field("myName", &MissionToSelect::myName);
    t.Field("rewardIcon", &MissionToSelect::rewardIcon);
    t.Field("stars", &MissionToSelect::stars);
    t.Method("SelectMe", &MissionToSelect::SelectMe);
}

void MissionToSelect::SelectMe() {
    if (MissionSelector* s = MissionSelector::Instance.get()) s->SelectMission(this);
}

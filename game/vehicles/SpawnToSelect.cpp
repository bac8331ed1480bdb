/*
 * Exposes a map screen entry's fields by name and hands the entry itself to the live SpawnSelector
 * when chosen; without a selector, SelectMe does nothing.
 */
#include "game/vehicles/SpawnToSelect.h"

#include "engine/core/TypeBuilder.h"
#include "game/vehicles/SpawnSelector.h"

ENGINE_REGISTER(SpawnToSelect) {
    t.Field("index", &SpawnToSelect::index);
    t.Field("sceneName", &SpawnToSelect::sceneName);
    t.Field("portrait", &SpawnToSelect::portrait);
    t.Field("myName", &SpawnToSelect::myName);
    t.Field("collected", &SpawnToSelect::collected);
    t.Method("SelectMe", &SpawnToSelect::SelectMe);
}

void SpawnToSelect::SelectMe() {
    if (SpawnSelector* s = SpawnSelector::Instance.get()) s->SelectSpawn(this);
}

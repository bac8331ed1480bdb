/*
 * Exposes a car list entry's fields by name and passes its index to the live CarSelector; without
 * one, SelectMe does nothing.
 */
#include "game/vehicles/CarToSelect.h"

#include "engine/core/TypeBuilder.h"
#include "game/vehicles/CarSelector.h"

ENGINE_REGISTER(CarToSelect) {
    t.Field("index", &CarToSelect::index);
    t.Field("portrait", &CarToSelect::portrait);
    t.Field("myName", &CarToSelect::myName);
    t.Method("SelectMe", &CarToSelect::SelectMe);
}

void CarToSelect::SelectMe() {
    if (CarSelector* s = CarSelector::Instance.get()) s->SelectCar(index);
}

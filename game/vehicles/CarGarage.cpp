/*
 * Switches the two selection frames of a garage entry as opposites, skipping either one that is
 * not assigned; the lock and experience widgets are only held and registered here.
 */
#include "game/vehicles/CarGarage.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(CarGarage) {
    t.Field("carSelected", &CarGarage::carSelected);
    t.Field("carUnselected", &CarGarage::carUnselected);
    t.Field("iconLock", &CarGarage::iconLock);
    t.Field("lockedExp", &CarGarage::lockedExp);
    t.Field("textExp", &CarGarage::textExp);
    t.Field("fillExp", &CarGarage::fillExp);
}

void CarGarage::SetSelection(bool selected) {
    if (carSelected) carSelected->SetActive(selected);
    if (carUnselected) carUnselected->SetActive(!selected);
}

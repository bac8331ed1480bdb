/*
 * Forwards a tap to the colour selector with this swatch's index; CarColorSelector::Awake fills in
 * both, and without a selector the tap does nothing.
 */
#include "game/vehicles/CarColorItem.h"

#include "engine/core/TypeBuilder.h"
#include "game/vehicles/CarColorSelector.h"

ENGINE_REGISTER(CarColorItem) {
    t.Field("index", &CarColorItem::index);
    t.Field("portrait", &CarColorItem::portrait);
    t.Field("colorSelector", &CarColorItem::colorSelector);
    t.Method("SelectColor", &CarColorItem::SelectColor);
}

void CarColorItem::SelectColor() {
    if (CarColorSelector* s = colorSelector.get()) s->SelectColor(index);
}

/*
 * Switches a group's lamps together; `on` keeps the last request, while LitCount asks the lamps,
 * so broken ones can differ.
 */
#include "packages/vehicle/LightGroup.h"

namespace vehicle {

void LightGroup::SetState(bool value) {
    on = value;
    for (const auto& l : lightSources)
        if (LightSource* s = l.get()) s->SetState(value);
}

int LightGroup::LitCount() const {
    int n = 0;
    for (const auto& l : lightSources)
        if (l && l->isOn) ++n;
    return n;
}

} // namespace vehicle

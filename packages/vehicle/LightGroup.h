#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "packages/vehicle/LightSource.h"

namespace vehicle {

// Lamps that go on and off together (both head lights, all brake lights...).
class LightGroup {
public:
    std::vector<engine::Ref<LightSource>> lightSources;

    template <class V> void Fields(V& v) { v("lightSources", lightSources); }

    // --- State ---
    bool on = false;

    // Turns every lamp of the group on or off (lamps that are gone are skipped).
    void SetState(bool value);
    void TurnOn() { SetState(true); }
    void TurnOff() { SetState(false); }
    // Lamps of the group that are present and lit.
    int LitCount() const;
};

} // namespace vehicle

#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "packages/vehicle/LocalEvent.h"

namespace vehicle {

// One lamp of a car (a head light, a brake light...). The lights manager turns it on and off
// through its light groups; a broken lamp stays dark for the rest of the car's life. Turning on or
// off is announced, so whatever shows the lamp (its glow in the car's light material) follows.
class LightSource : public engine::Behaviour {
    ENGINE_COMPONENT(LightSource, engine::Behaviour)
public:
    float intensity = 1;
    engine::Color color = engine::Color(1, 1, 1, 1);
    bool isBroken = false;

    // --- State ---
    bool isOn = false;
    bool isCracked = false;

    // Raised after the lamp turned on (true) or off (false).
    LocalEvent<bool> onStateChanged;
    // Raised when the lamp cracks, and when it breaks.
    LocalEvent<> onCracked;
    LocalEvent<> onBroken;

    // Turns the lamp on; a broken lamp turns off instead.
    void TurnOn();
    void TurnOff();
    void SetState(bool on) { on ? TurnOn() : TurnOff(); }
    // Shows the lamp cracked (the argument is not used); it still lights.
    void CrackMe(bool value);
    // Breaks the lamp for good: it goes dark and cannot be turned on again.
    void BrokeMe();
};

} // namespace vehicle

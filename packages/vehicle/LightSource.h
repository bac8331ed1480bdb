#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "packages/vehicle/LightEmission.h"
#include "packages/vehicle/LocalEvent.h"

namespace vehicle {

// One lamp of a car (a head light, a brake light...). The lights manager turns it on and off
// through its light groups; a broken lamp stays dark for the rest of the car's life. With
// emission on, its emission record makes the lamp's material glow; an engine Light on the same
// object shines while it is on. Turning on or off is announced as well.
class LightSource : public engine::Behaviour {
    ENGINE_COMPONENT(LightSource, engine::Behaviour)
public:
    float intensity = 1;
    engine::Color color = engine::Color(1, 1, 1, 1);
    bool isBroken = false;
    bool useEmission = false;     // the lamp has an emission record to drive
    LightEmission lightEmission;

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

    void Start() override;

private:
    void ShowState();
};

} // namespace vehicle

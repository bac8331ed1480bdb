#pragma once
#include "packages/vehicle/InputStates.h"

namespace vehicle {

// A vehicle's driver inputs. While enabled it takes them every frame from the scene's input
// providers (keyboard, gamepad, touch HUD); switched off it keeps what it has, and code (a
// scripted scenario, a mission that takes the car away from the player) sets them directly.
class VehicleInputHandler {
public:
    bool enabled = true;
    InputStates states;

    template <class V> void Fields(V& v) { v("enabled", enabled); }

    // Plain setters; values are clamped to their ranges, non-finite values become 0 with a warning.
    void SetThrottle(float value);
    void SetBrakes(float value);
    void SetSteering(float value);
    void SetHandbrake(float value);
    void SetClutch(float value);
    void ShiftUp() { states.shiftUp = true; }
    void ShiftDown() { states.shiftDown = true; }
    // Asks for a gear directly: -1 reverse, 0 neutral, 1 and up forward.
    void ShiftInto(int gear) { states.shiftInto = gear; }
    void ToggleEngine() { states.engineStartStop = true; }

    // Once per frame: when enabled, reads the enabled providers (the strongest axis wins; the
    // requests of this frame are added to those not yet used).
    void ReadProviders();
};

} // namespace vehicle

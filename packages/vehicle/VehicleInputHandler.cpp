/*
 * Merges the readings of the active input providers into one set of input states. Axes are
 * gathered in locals that start at zero, keep the reading of greatest magnitude and then go
 * through the setters, so provider values and values set by code get the same clamping. Button
 * requests are OR-ed straight into the states and outlast the call, while the horn is worked out
 * afresh each time.
 */
#include "packages/vehicle/VehicleInputHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "packages/vehicle/InputProvider.h"

namespace vehicle {

namespace {
float Clean(float v, float lo, float hi, const char* what) {
    // Tested before the clamp, since std::clamp would let NaN through. Infinity also becomes 0,
    // not the nearer limit.
    if (!std::isfinite(v)) {
        engine::Log::Warning("VehicleInputHandler: ", what, " must be a finite number; using 0");
        return 0;
    }
    return std::clamp(v, lo, hi);
}
// Compares magnitudes but returns the signed value: 0.3 and -0.8 give -0.8. A tie or a NaN in b
// keeps a.
float Strongest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }
} // namespace

void VehicleInputHandler::SetThrottle(float value) { states.throttle = Clean(value, 0, 1, "throttle"); }
void VehicleInputHandler::SetBrakes(float value) { states.brakes = Clean(value, 0, 1, "brakes"); }
void VehicleInputHandler::SetSteering(float value) { states.steering = Clean(value, -1, 1, "steering"); }
void VehicleInputHandler::SetHandbrake(float value) { states.handbrake = Clean(value, 0, 1, "handbrake"); }
void VehicleInputHandler::SetClutch(float value) { states.clutch = Clean(value, 0, 1, "clutch"); }

void VehicleInputHandler::ReadProviders() {
    if (!enabled) return;
    float throttle = 0, brakes = 0, steering = 0, handbrake = 0, clutch = 0;
    bool horn = false;
    for (InputProvider* p : InputProvider::Active()) {
        throttle = Strongest(throttle, p->Throttle());
        brakes = Strongest(brakes, p->Brakes());
        steering = Strongest(steering, p->Steering());
        handbrake = Strongest(handbrake, p->Handbrake());
        clutch = Strongest(clutch, p->Clutch());
        states.shiftUp |= p->ShiftUp();
        states.shiftDown |= p->ShiftDown();
        states.engineStartStop |= p->EngineStartStop();
        states.lowBeamLights |= p->LowBeamLights();
        states.highBeamLights |= p->HighBeamLights();
        states.leftBlinker |= p->LeftBlinker();
        states.rightBlinker |= p->RightBlinker();
        states.hazardLights |= p->HazardLights();
        horn |= p->Horn();
    }
    SetThrottle(throttle);
    SetBrakes(brakes);
    SetSteering(steering);
    SetHandbrake(handbrake);
    SetClutch(clutch);
    // Assigned, not OR-ed, so the horn stops once no provider holds it.
    states.horn = horn;
}

} // namespace vehicle

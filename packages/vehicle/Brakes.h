#pragma once

namespace vehicle {

// Service brakes and handbrake. Each wheel scales these torques by its own brake and handbrake
// coefficients. With ABS the service brake never asks more of a wheel than its tyre can hold at
// the grip peak, so the wheels keep turning (and steering) under full braking.
class Brakes {
public:
    float maxTorque = 2400;        // N·m per wheel of coefficient 1 at full pedal
    float handbrakeTorque = 3500;  // N·m per wheel of handbrake coefficient 1
    bool abs = true;

    template <class V> void Fields(V& v) {
        v("maxTorque", maxTorque);
        v("handbrakeTorque", handbrakeTorque);
        v("abs", abs);
    }

    // --- State ---
    bool absActive = false;  // ABS held back a wheel last step
    // Share of the service brake applied while neither pedal is pressed, [0, 1], set at run time
    // (not stored): 1 holds a car on its start line until the driver gives throttle.
    float brakeOffThrottle = 0;
};

} // namespace vehicle

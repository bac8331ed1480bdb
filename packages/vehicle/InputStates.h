#pragma once

namespace vehicle {

// What the driver asks of the car right now. Axes in their ranges; the one-shot requests
// (shifts, toggles) are consumed by the vehicle in its next physics step.
struct InputStates {
    static constexpr int kNoGear = -999;

    float throttle = 0;   // [0, 1]
    float brakes = 0;     // [0, 1]
    float steering = 0;   // [-1, 1], positive right
    float handbrake = 0;  // [0, 1]
    float clutch = 0;     // [0, 1], 1 = pedal down
    bool shiftUp = false;
    bool shiftDown = false;
    int shiftInto = kNoGear;  // a gear to go to directly (-1 reverse, 0 neutral, 1...), or kNoGear
    bool engineStartStop = false;
    bool lowBeamLights = false;   // toggles
    bool highBeamLights = false;
    bool leftBlinker = false;
    bool rightBlinker = false;
    bool hazardLights = false;
    bool horn = false;            // held

    template <class V> void Fields(V& v) {
        v("throttle", throttle);
        v("brakes", brakes);
        v("steering", steering);
        v("handbrake", handbrake);
        v("clutch", clutch);
    }
};

} // namespace vehicle

#pragma once
#include <vector>

#include "engine/core/Component.h"

// Drives a crash-lab car by script: a list of driver inputs, each taking effect at its time
// (seconds from the start of the run) and holding until the next. It also keeps the top speed
// the car reached, for the report.
class ScenarioDriver : public engine::Behaviour {
    ENGINE_COMPONENT(ScenarioDriver, engine::Behaviour)
public:
    static constexpr int kNoGear = -999;

    // One entry of the script, complete: values not given in the file carry over from the entry
    // before (0 at the start); `gear` is a change asked for at that moment, or kNoGear.
    struct Input {
        float time = 0;
        float throttle = 0, brake = 0, steer = 0, handbrake = 0;
        int gear = kNoGear;
        template <class V> void Fields(V& v) {
            v("time", time);
            v("throttle", throttle);
            v("brake", brake);
            v("steer", steer);
            v("handbrake", handbrake);
            v("gear", gear);
        }
    };
    std::vector<Input> inputs;  // in time order

    // --- State ---
    float elapsed = 0;   // seconds run
    float maxSpeed = 0;  // m/s

    void FixedUpdate() override;

private:
    int next_ = 0;
};

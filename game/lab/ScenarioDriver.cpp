/*
 * Plays a list of timed driver inputs into the vehicle controller on the same object, one physics
 * step at a time.
 */
#include "game/lab/ScenarioDriver.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(ScenarioDriver) {
    t.Field("inputs", &ScenarioDriver::inputs);
    t.Field("elapsed", &ScenarioDriver::elapsed);
    t.Field("maxSpeed", &ScenarioDriver::maxSpeed);
}

void ScenarioDriver::FixedUpdate() {
    auto* car = GetComponent<vehicle::VehicleController>();
    if (!car) return;
    car->input.enabled = false;  // the script is the driver
    // Entries whose time has come, in order; each one's gear change is asked for once.
    while (next_ < static_cast<int>(inputs.size()) && inputs[static_cast<std::size_t>(next_)].time <= elapsed + 1e-5f) {
        // The small allowance in the loop test lets an entry act on its own step even when the
        // summed time lands a hair below it.
        const Input& in = inputs[static_cast<std::size_t>(next_)];
        car->input.SetThrottle(in.throttle);
        car->input.SetBrakes(in.brake);
        car->input.SetSteering(in.steer);
        car->input.SetHandbrake(in.handbrake);
        if (in.gear != kNoGear) car->input.ShiftInto(in.gear);
        ++next_;
    }
    maxSpeed = std::max(maxSpeed, car->Speed());
    // Time advances after the entries are handled, so one at 0 acts on the first step.
    elapsed += engine::Time::fixedDeltaTime();
}

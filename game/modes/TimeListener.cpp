/*
 * Copies the mission's timer into a goal value on each update, against a maximum captured in
 * Start; without a current mission both keep their last values.
 */
#include "game/modes/TimeListener.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(TimeListener) {
    t.Field("totalTime", &TimeListener::totalTime);
    t.Field("maxTime", &TimeListener::maxTime);
}

void TimeListener::AddValue(float delta) {
    totalTime += delta;
    InvokeValueAdded(totalTime);
}

void TimeListener::AddValue(float delta, engine::Object*, vehicle::VehicleController* by) {
    if (by && by == vehicle::VehicleController::Active()) AddValue(delta);
}

void TimeListener::Start() {
    // A zero delta leaves the value alone but still raises the event.
    AddValue(0);
    if (Mission* m = CurrentMission()) maxTime = m->time;
}

void TimeListener::Update() {
    if (Mission* m = CurrentMission()) totalTime = m->time;
}

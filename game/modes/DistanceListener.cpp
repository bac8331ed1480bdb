/*
 * Measures progress as straight-line distances from the mission's playerSpawn. Start fixes the
 * target from the win trigger's place, and Update then recomputes the value from the car's place
 * each frame, so amounts put in by AddValue or SetValue last only until the next measurement.
 */
#include "game/modes/DistanceListener.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionWinTrigger.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(DistanceListener) {
    t.Field("totalDistance", &DistanceListener::totalDistance);
    t.Field("maxDistance", &DistanceListener::maxDistance);
    t.Field("carTransform", &DistanceListener::carTransform);
}

void DistanceListener::AddValue(float delta) {
    totalDistance += delta;
    InvokeValueAdded(totalDistance);
}

void DistanceListener::AddValue(float delta, engine::Object*, vehicle::VehicleController* by) {
    if (by && by == vehicle::VehicleController::Active()) AddValue(delta);
}

void DistanceListener::Start() {
    AddValue(0);
    Mission* m = CurrentMission();
    if (!m || !m->playerSpawn) return;
    const auto* win = m->gameObject()->GetComponentInChildren<MissionWinTrigger>(true);
    if (!win) {
        engine::Log::Warning("DistanceListener: mission ", m->missionIndex, " has no win trigger; the distance goal keeps ",
                             maxDistance, " m");
        return;
    }
    // With the spawn at (0, 0, 0) and the trigger at (300, 0, 400) the target is 500; a car 250 m
    // from the spawn has half the goal.
    maxDistance = engine::Vector3::Distance(m->playerSpawn->position(), win->transform()->position());
}

void DistanceListener::Update() {
    // With no active car the last followed transform stays in use.
    if (vehicle::VehicleController* car = vehicle::VehicleController::Active()) carTransform = car->transform();
    Mission* m = CurrentMission();
    if (carTransform && m && m->playerSpawn)
        totalDistance = engine::Vector3::Distance(carTransform->position(), m->playerSpawn->position());
}

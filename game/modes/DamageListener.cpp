#include "game/modes/DamageListener.h"

#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(DamageListener) {
    t.Field("totalDamage", &DamageListener::totalDamage);
    t.Field("maxDamage", &DamageListener::maxDamage);
}

void DamageListener::AddValue(float delta) {
    totalDamage += delta;
    InvokeValueAdded(totalDamage);
}

void DamageListener::AddValue(float delta, engine::Object*, vehicle::VehicleController* by) {
    if (by && by == vehicle::VehicleController::Active()) AddValue(delta);
}

void DamageListener::Start() { AddValue(0); }

// The HUD's damage panel, which turns the car's dented nodes into body-part health, is not part
// of this build, so the damage goal keeps its start value.
void DamageListener::Update() {}

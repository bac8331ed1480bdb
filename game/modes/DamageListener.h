#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/modes/MissionListener.h"

namespace vehicle {
class VehicleController;
}

// Goal of damage taken by the player's car: lost health of its body parts, scaled by the
// mission's damageFactor, out of maxDamage. It reads the damage panel of the HUD; without one
// it stays at 0.
class DamageListener : public MissionListener {
    ENGINE_COMPONENT(DamageListener, MissionListener)
public:
    float totalDamage = 0;
    float maxDamage = 100;

    float GetValue() override { return totalDamage; }
    float GetTarget() override { return maxDamage; }
    void SetValue(float value) override { totalDamage = value; }
    // Adds delta to the value and raises OnValueAdded.
    void AddValue(float delta);
    // Same as AddValue(delta), only when `by` is the active player car.
    void AddValue(float delta, engine::Object* who, vehicle::VehicleController* by);

    void Start() override;
    void Update() override;
};

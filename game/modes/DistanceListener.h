#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/modes/MissionListener.h"

namespace vehicle {
class VehicleController;
}

// Goal of distance from the start: the straight line from the mission's playerSpawn to the car,
// out of the straight line from playerSpawn to the mission's win trigger.
class DistanceListener : public MissionListener {
    ENGINE_COMPONENT(DistanceListener, MissionListener)
public:
    float totalDistance = 0;
    float maxDistance = 1;
    engine::Ref<engine::Transform> carTransform;  // the followed car's pose

    float GetValue() override { return totalDistance; }
    float GetTarget() override { return maxDistance; }
    void SetValue(float value) override { totalDistance = value; }
    // Adds delta to the value and raises OnValueAdded.
    void AddValue(float delta);
    // Same as AddValue(delta), only when `by` is the active player car.
    void AddValue(float delta, engine::Object* who, vehicle::VehicleController* by);

    void Start() override;
    void Update() override;
};

#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/modes/MissionListener.h"

namespace vehicle {
class VehicleController;
}

// Goal of time left: the mission's timer when the run-up ended, out of the full timer.
class TimeListener : public MissionListener {
    ENGINE_COMPONENT(TimeListener, MissionListener)
public:
    float totalTime = 0;
    float maxTime = 0;

    float GetValue() override { return totalTime; }
    float GetTarget() override { return maxTime; }
    void SetValue(float value) override { totalTime = value; }
    // Adds delta to the value and raises OnValueAdded.
    void AddValue(float delta);
    // Same as AddValue(delta), only when `by` is the active player car.
    void AddValue(float delta, engine::Object* who, vehicle::VehicleController* by);

    void Start() override;
    void Update() override;
};

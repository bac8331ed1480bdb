#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/modes/MissionListener.h"

// Goal of stars collected at a course's star triggers: the mission's stars out of maxStars.
class CheckpointListener : public MissionListener {
    ENGINE_COMPONENT(CheckpointListener, MissionListener)
public:
    float stars = 0;
    float maxStars = 3;

    float GetValue() override { return stars; }
    float GetTarget() override { return maxStars; }
    void SetValue(float value) override { stars = value; }
    // Adds delta to the value and raises OnValueAdded.
    void AddValue(float delta);

    void Start() override;
    void Update() override;
};

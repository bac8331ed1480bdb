#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/modes/MissionListener.h"

// Goal of bricks knocked out of the mission's wall: each brick counts its displacement from
// where it stood, up to 1 m; the goal is full when the counts add up to half the bricks.
class WallListener : public MissionListener {
    ENGINE_COMPONENT(WallListener, MissionListener)
public:
    float bricks = 0;
    float totalBricks = 1;
    engine::Ref<engine::SceneObject> wallContainer;  // the wall, whose children are the bricks
    std::vector<engine::Vector3> distances;           // start position of each brick

    float GetValue() override { return bricks * 2; }
    float GetTarget() override { return totalBricks; }
    void SetValue(float value) override { bricks = value; }
    // Adds delta to the value and raises OnValueAdded.
    void AddValue(float delta);

    void Start() override;
    void Update() override;
};

#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class MissionCheckpoint;

// The gates of a checkpoint course, shown one at a time in driving order.
class MissionCheckpointsContainer : public engine::Behaviour {
    ENGINE_COMPONENT(MissionCheckpointsContainer, engine::Behaviour)
public:
    std::vector<engine::Ref<MissionCheckpoint>> checkpoints;  // in driving order
    int currentCheckPoint = 0;

    // Hides every gate and puts the manager's gate template on each.
    void Awake() override;
    void FirstCheckPoint();
    void NextCheckPoint();
    // Shows the gate at currentCheckPoint, if within the list.
    void ShowCheckPoint();
};

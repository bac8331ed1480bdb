#pragma once
#include "engine/core/Ref.h"
#include "game/modes/MissionTrigger.h"

// One gate of a checkpoint course: firing moves the course on to the next gate.
class MissionCheckpoint : public MissionTrigger {
    ENGINE_COMPONENT(MissionCheckpoint, MissionTrigger)
public:
    int index = 0;
    void Action() override;
};

#pragma once
#include "engine/core/Ref.h"
#include "game/modes/MissionTrigger.h"

// Grants the mission at least `star` stars.
class MissionStarTrigger : public MissionTrigger {
    ENGINE_COMPONENT(MissionStarTrigger, MissionTrigger)
public:
    int star = 1;
    void Action() override;
};

#pragma once
#include "engine/core/Ref.h"
#include "game/modes/MissionTrigger.h"

// Reaching it wins the mission.
class MissionWinTrigger : public MissionTrigger {
    ENGINE_COMPONENT(MissionWinTrigger, MissionTrigger)
public:
    void Action() override;
};

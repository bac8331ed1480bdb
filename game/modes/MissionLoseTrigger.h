#pragma once
#include "engine/core/Ref.h"
#include "game/modes/MissionTrigger.h"

// Reaching it loses the mission (a win when stars were earned already).
class MissionLoseTrigger : public MissionTrigger {
    ENGINE_COMPONENT(MissionLoseTrigger, MissionTrigger)
public:
    void Action() override;
};

#pragma once
#include "engine/core/Ref.h"
#include "game/modes/MissionTrigger.h"

// Reaching it ends the run-up: slow motion while the crash plays.
class MissionStartTrigger : public MissionTrigger {
    ENGINE_COMPONENT(MissionStartTrigger, MissionTrigger)
public:
    void Action() override;
};

/*
 * Declares a one-shot mission trigger that holds the spawner it activates when it fires.
 */
#pragma once
#include "engine/core/Ref.h"
#include "game/modes/MissionTrigger.h"

class RockSpawner;

// Sets a rock spawner going.
class RockTrigger : public MissionTrigger {
    ENGINE_COMPONENT(RockTrigger, MissionTrigger)
public:
    engine::Ref<RockSpawner> rockSpawner;
    void Action() override;
};

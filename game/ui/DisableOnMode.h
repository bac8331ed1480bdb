#pragma once
#include "engine/core/Component.h"
#include "game/state/SessionData.h"

// Hides its object whenever it is shown in the given mode.
class DisableOnMode : public engine::Behaviour {
    ENGINE_COMPONENT(DisableOnMode, engine::Behaviour)
public:
    SessionData::Modes mode = SessionData::Modes::Free;

    void OnEnable() override;
};

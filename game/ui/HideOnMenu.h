#pragma once
#include "engine/core/Component.h"

// Shows its object in play only: hidden in the menu; EnableMe switches it while playing.
class HideOnMenu : public engine::Behaviour {
    ENGINE_COMPONENT(HideOnMenu, engine::Behaviour)
public:
    void Awake() override;
    // Shows (true) or hides the object, only while the game state is Playmode.
    void EnableMe(bool show);
};

#pragma once
#include "engine/core/Component.h"

// First thing of the boot scene: keeps the screen awake, loads the game data, counts the launch,
// creates the preset's service objects and opens the preference store.
class GameDataInit : public engine::Behaviour {
    ENGINE_COMPONENT(GameDataInit, engine::Behaviour)
public:
    void Awake() override;
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// The boot scene's loader: 0.2 s after the first frame it loads the first map of the build order
// (build position 1), which opens on the main menu.
class LoadGame : public engine::Behaviour {
    ENGINE_COMPONENT(LoadGame, engine::Behaviour)
public:
    float delay = 0.2f;  // seconds of game time
    void Start() override;

private:
    engine::Routine Load();
};

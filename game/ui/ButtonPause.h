#pragma once
#include "engine/core/Component.h"

// The HUD's pause button: pauses through the live canvas, or leaves for the menu.
class ButtonPause : public engine::Behaviour {
    ENGINE_COMPONENT(ButtonPause, engine::Behaviour)
public:
    void PauseOn();
    // Hands "load_menu" and the menu load to the ad layer.
    void LoadMenu();
};

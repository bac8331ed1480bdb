#pragma once
#include "engine/core/Component.h"

// The main menu popup: drive (the mode choice, or the map screen; free ride on the current map when
// the canvas has neither), garage, settings, language and exit. Buttons whose screen this canvas
// lacks show a notification.
class MainPopup : public engine::Behaviour {
    ENGINE_COMPONENT(MainPopup, engine::Behaviour)
public:
    void ButtonDrive();
    void ButtonGarage();
    void ButtonSettings();
    // Switches to the next language of the list.
    void ButtonLanguage();
    // Ends the game.
    void ButtonExit();
};

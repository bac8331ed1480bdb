#pragma once
#include "engine/core/Component.h"

// The editor scene's way back: the button (or Esc) returns to the main menu.
class ExitEditorButton : public engine::Behaviour {
    ENGINE_COMPONENT(ExitEditorButton, engine::Behaviour)
public:
    void ExitMapEditor();
    void Update() override;
};

#pragma once
#include "engine/core/Component.h"

// The pause screen's car button: the car list in place of the pause popup.
class ButtonOpenCarSelect : public engine::Behaviour {
    ENGINE_COMPONENT(ButtonOpenCarSelect, engine::Behaviour)
public:
    void OpenCarSelect();
};

/*
 * Holds a button's on/off state and its two half-transparent tints, white for off and yellow for
 * on, applied by CheckMe.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"

// An on/off tint of a button's image.
class ButtonSwitch : public engine::Behaviour {
    ENGINE_COMPONENT(ButtonSwitch, engine::Behaviour)
public:
    bool isOn = false;
    engine::Color off{1, 1, 1, 0.5f};
    engine::Color on{1, 1, 0, 0.5f};
    engine::Ref<engine::Image> img;

    void SwitchMe();
    void CheckMe(bool value);
};

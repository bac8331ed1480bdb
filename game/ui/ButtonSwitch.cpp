/*
 * Keeps the flag and the tint in step by sending both toggling and direct setting through CheckMe.
 */
#include "game/ui/ButtonSwitch.h"

#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(ButtonSwitch) {
    t.Field("isOn", &ButtonSwitch::isOn);
    t.Field("off", &ButtonSwitch::off);
    t.Field("on", &ButtonSwitch::on);
    t.Field("img", &ButtonSwitch::img);
    t.Method("SwitchMe", &ButtonSwitch::SwitchMe);
    t.Method("CheckMe", &ButtonSwitch::CheckMe);
}

void ButtonSwitch::SwitchMe() { CheckMe(!isOn); }

void ButtonSwitch::CheckMe(bool value) {
    isOn = value;
    // Without an image the new state is still stored.
    if (img) img->color = isOn ? on : off;
}

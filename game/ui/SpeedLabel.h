#pragma once
#include "engine/core/Component.h"

// The HUD's speed readout: the driven car's speed in km/h or mph (the Units setting, its unit in the
// current language), in the object's Text; "--" when no car is driven.
class SpeedLabel : public engine::Behaviour {
    ENGINE_COMPONENT(SpeedLabel, engine::Behaviour)
public:
    void Update() override;
};

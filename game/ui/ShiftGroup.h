#pragma once
#include "engine/core/Component.h"

// The manual shift buttons' group: see-through with an automatic gearbox.
class ShiftGroup : public engine::Behaviour {
    ENGINE_COMPONENT(ShiftGroup, engine::Behaviour)
public:
    void OnEnable() override;
};

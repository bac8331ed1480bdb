#pragma once
#include "engine/core/Component.h"

// Marks a bone tree as a hood for the skin assembly: appends "_Hood" to the names of its own
// object and every active descendant when created.
class TMPRenameChildren : public engine::Behaviour {
    ENGINE_COMPONENT(TMPRenameChildren, engine::Behaviour)
public:
    void Awake() override;
};

#pragma once
#include "engine/core/Component.h"

// Keeps its object only on the platforms it is flagged for: phones (android, ios) or the
// desktop (pc); the web build is not one of ours.
class EnableOnPlatform : public engine::Behaviour {
    ENGINE_COMPONENT(EnableOnPlatform, engine::Behaviour)
public:
    bool android = false;
    bool ios = false;
    bool webGL = false;
    bool pc = false;

    void Awake() override;
    // Whether an object with these flags shows on the running platform.
    bool ShowsHere() const;
};

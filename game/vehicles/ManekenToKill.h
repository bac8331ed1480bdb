#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

// A crash-test dummy that falls apart into a ragdoll when a car hits it.
class ManekenToKill : public engine::Behaviour {
    ENGINE_COMPONENT(ManekenToKill, engine::Behaviour)
public:
    bool isOk = false;  // the dummy has fallen apart
    float timer = 2;    // seconds before the dummy may fall apart by its own motion

    // Called by a car's contact node that hits the dummy, with 1.2 × the car body's velocity (m/s).
    void PushMe(const engine::Vector3& velocity);
    // Turns the standing dummy into its ragdoll (once).
    void ActivateMe();
};

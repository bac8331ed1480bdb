#include "game/vehicles/ManekenToKill.h"

#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(ManekenToKill) {
    t.Field("isOk", &ManekenToKill::isOk);
    t.Field("timer", &ManekenToKill::timer);
}

// The ragdoll (its body parts, the standing collider and the throw) comes with the crash targets.
void ManekenToKill::PushMe(const engine::Vector3&) {}
void ManekenToKill::ActivateMe() {}

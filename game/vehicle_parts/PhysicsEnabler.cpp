/*
 * Activates the physics object from Awake, directly or through a delayed routine when a
 * TrafficVehicle sits on the object or above it. Both paths end in EnablePhysics.
 */
#include "game/vehicle_parts/PhysicsEnabler.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "packages/traffic/TrafficVehicle.h"

ENGINE_REGISTER(PhysicsEnabler) {
    t.Field("physics", &PhysicsEnabler::physics);
    t.Field("isEnabled", &PhysicsEnabler::isEnabled);
}

void PhysicsEnabler::Awake() {
    if (GetComponentInParent<traffic::TrafficVehicle>(true)) StartRoutine(EnableLater());
    else EnablePhysics();
}

engine::Routine PhysicsEnabler::EnableLater() {
    co_await engine::WaitForSeconds(kTrafficDelay);
    EnablePhysics();
}

void PhysicsEnabler::EnablePhysics() {
    engine::SceneObject* p = physics.get();
    if (!p) {
        engine::Log::Error("PhysicsEnabler on ", gameObject()->name, ": no physics object to switch on");
        return;
    }
    // The flag is also a registered field: when it is already set, the object is left as it is.
    if (isEnabled) return;
    p->SetActive(true);
    isEnabled = true;
}

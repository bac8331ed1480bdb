/*
 * Caches a node's local position and raises a counter shared by all markers with each refresh.
 * Awake fills the cache, so it can be read before the first FixedUpdate.
 */
#include "game/softbody/YellowSphere.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(YellowSphere) {
    t.Field("myTransform", &YellowSphere::myTransform);
    t.Field("localPosition", &YellowSphere::localPosition);
}

void YellowSphere::Awake() {
    myTransform = transform();
    localPosition = transform()->localPosition();
    ++positionWrites_;
}

void YellowSphere::Start() {
    // The node stands still while its car sleeps parked: nothing to refresh then.
    if (auto* car = GetComponentInParent<vehicle::VehicleController>(true)) car->PauseWhileParked(this);
}

void YellowSphere::FixedUpdate() {
    localPosition = transform()->localPosition();
    // Raised even if the node has not moved: a new count means that cached positions may be out of
    // date.
    ++positionWrites_;
}

/*
 * Compares the car's high beams with isOpening in each update and starts a turn only when they
 * differ, so steady lights start nothing. Without a VehicleController above it the cover stays
 * still.
 */
#include "game/vehicle_parts/FrontLightBlink.h"

#include "engine/core/TypeBuilder.h"
#include "engine/tween/Tweener.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(FrontLightBlink) {
    t.Field("closedAngle", &FrontLightBlink::closedAngle);
    t.Field("openedAngle", &FrontLightBlink::openedAngle);
    t.Field("isOpening", &FrontLightBlink::isOpening);
}

void FrontLightBlink::Awake() { manager = GetComponentInParent<vehicle::VehicleController>(true); }

void FrontLightBlink::Update() {
    const vehicle::VehicleController* vc = manager.get();
    if (!vc) return;
    const bool highBeams = vc->lightsManager.highBeamLights.on;
    if (highBeams && !isOpening) {
        // Ends a turn still under way; otherwise two turns would pull at the same rotation when
        // the beams change within a second.
        engine::Tweener::Kill(*gameObject());
        engine::Tweener::RotateLocalEuler(*transform(), openedAngle, kTurnSeconds);
        isOpening = true;
    } else if (!highBeams && isOpening) {
        engine::Tweener::Kill(*gameObject());
        engine::Tweener::RotateLocalEuler(*transform(), closedAngle, kTurnSeconds);
        isOpening = false;
    }
}

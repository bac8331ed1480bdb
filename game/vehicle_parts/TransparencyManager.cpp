/*
 * Flips one flag and passes it on to each GlassMaterial found under the viewed car, then raises
 * IsOn. Without a viewed car the flag still flips and the event is still raised.
 */
#include "game/vehicle_parts/TransparencyManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "game/vehicle_parts/GlassMaterial.h"
#include "game/vehicle_parts/ViewedVehicle.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(TransparencyManager) {
    t.Field("isOn", &TransparencyManager::isOn);
    t.Method("ToggleMode", &TransparencyManager::ToggleMode);
    t.Method("TurnMeOff", &TransparencyManager::TurnMeOff);
}

void TransparencyManager::Awake() { Instance = this; }

void TransparencyManager::OnDestroy() {
    // A newer manager may have taken Instance already, and the old one must not clear it.
    if (Instance.get() == this) Instance.Reset();
}

void TransparencyManager::ToggleMode() {
    const bool wasOn = isOn;
    isOn = !isOn;
    if (vehicle::VehicleController* car = ViewedVehicle()) {
        for (GlassMaterial* glass : car->gameObject()->GetComponentsInChildren<GlassMaterial>(true)) {
            glass->isOn = !wasOn;
            wasOn ? glass->UnGlass() : glass->Glass();
        }
    }
    IsOn.Invoke(isOn);
}

void TransparencyManager::TurnMeOff() {
    if (!isOn) return;
    ToggleMode();
    IsOn.Invoke(isOn);
}

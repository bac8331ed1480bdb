/*
 * Switches one lamp and shows its state. TurnOn and TurnOff ignore a call that changes nothing;
 * otherwise they set isOn, let ShowState pass it to the Light and the emission, and then raise
 * onStateChanged, so listeners find the lamp already updated.
 */
#include "packages/vehicle/LightSource.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/Light.h"

namespace vehicle {

ENGINE_REGISTER(LightSource) {
    t.Field("intensity", &LightSource::intensity);
    t.Field("color", &LightSource::color);
    t.Field("isBroken", &LightSource::isBroken);
    t.Field("useEmission", &LightSource::useEmission);
    t.Field("lightEmission", &LightSource::lightEmission);
}

void LightSource::Start() {
    // Ready before the first switch, so the first turn-on already glows.
    if (useEmission && !lightEmission.initialized) lightEmission.Init(lightEmission.lightType);
    // Applies the starting isOn without raising onStateChanged.
    ShowState();
}

void LightSource::ShowState() {
    if (auto* l = GetComponent<engine::Light>()) {
        l->SetEnabled(isOn);
        l->intensity = intensity;
        l->color = color;
    }
    if (useEmission) isOn ? lightEmission.EmissionOn(*this) : lightEmission.EmissionOff(*this);
}

void LightSource::TurnOn() {
    if (isBroken) {
        // Also darkens a lamp whose isBroken was set directly while it was lit.
        TurnOff();
        return;
    }
    if (isOn) return;
    isOn = true;
    ShowState();
    onStateChanged.Invoke(true);
}

void LightSource::TurnOff() {
    if (!isOn) return;
    isOn = false;
    ShowState();
    onStateChanged.Invoke(false);
}

void LightSource::CrackMe(bool) {
    isCracked = true;
    // If this comes before Start, it initialises the emission itself, and Start then skips Init,
    // which would clear the crack.
    if (useEmission) lightEmission.BrakeLights();
    onCracked.Invoke();
}

void LightSource::BrokeMe() {
    // Set before TurnOff, so a listener that tries to turn the lamp back on is refused.
    isBroken = true;
    TurnOff();
    if (useEmission) lightEmission.BrakeLights();
    onBroken.Invoke();
}

} // namespace vehicle

#include "packages/vehicle/LightSource.h"

#include "engine/core/TypeBuilder.h"

namespace vehicle {

ENGINE_REGISTER(LightSource) {
    t.Field("intensity", &LightSource::intensity);
    t.Field("color", &LightSource::color);
    t.Field("isBroken", &LightSource::isBroken);
}

void LightSource::TurnOn() {
    if (isBroken) {
        TurnOff();
        return;
    }
    if (isOn) return;
    isOn = true;
    onStateChanged.Invoke(true);
}

void LightSource::TurnOff() {
    if (!isOn) return;
    isOn = false;
    onStateChanged.Invoke(false);
}

void LightSource::CrackMe(bool) {
    isCracked = true;
    onCracked.Invoke();
}

void LightSource::BrokeMe() {
    isBroken = true;
    TurnOff();
    onBroken.Invoke();
}

} // namespace vehicle

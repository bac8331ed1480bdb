/*
 * Switches a car's light groups. Beams change at once, but the blinker and hazard toggles only set
 * flags, which Update turns into flashing, so Update has to run each step.
 */
#include "packages/vehicle/LightsManager.h"

#include <cmath>

namespace vehicle {

void LightsManager::SetLowBeams(bool on) {
    lowBeamLights.SetState(on);
    tailLights.SetState(on);
}

void LightsManager::ToggleLeftBlinker() {
    leftBlinkerState = !leftBlinkerState;
    if (leftBlinkerState) rightBlinkerState = false;
}

void LightsManager::ToggleRightBlinker() {
    rightBlinkerState = !rightBlinkerState;
    if (rightBlinkerState) leftBlinkerState = false;
}

void LightsManager::TurnAllOff() {
    leftBlinkerState = rightBlinkerState = hazardLightState = false;
    for (LightGroup* g : {&lowBeamLights, &highBeamLights, &tailLights, &brakeLights, &reverseLights, &leftBlinkers,
                          &rightBlinkers, &extraLights})
        g->TurnOff();
}

void LightsManager::Update(float dt, bool braking, bool reversing) {
    // Groups are told only about changes, so lamps are not walked on every step.
    if (brakeLights.on != braking) brakeLights.SetState(braking);
    if (reverseLights.on != reversing) reverseLights.SetState(reversing);

    const bool any = leftBlinkerState || rightBlinkerState || hazardLightState;
    const float period = blinkerInterval > 0.01f ? blinkerInterval : 0.01f;
    // The timer runs over one on-and-off cycle and rests at 0 while nothing flashes, so a new
    // signal starts with its lit half. With period 0.5, 0.4 is lit, 0.7 is dark and 1.1 wraps to
    // 0.1, lit again.
    blinkTimer_ = any ? std::fmod(blinkTimer_ + dt, 2.0f * period) : 0.0f;
    const bool phase = any && blinkTimer_ < period;
    // Hazard lights leave the blinker flags alone, so a blinker switched on before them carries on
    // afterwards.
    const bool left = phase && (leftBlinkerState || hazardLightState);
    const bool right = phase && (rightBlinkerState || hazardLightState);
    if (leftBlinkers.on != left) leftBlinkers.SetState(left);
    if (rightBlinkers.on != right) rightBlinkers.SetState(right);
}

} // namespace vehicle

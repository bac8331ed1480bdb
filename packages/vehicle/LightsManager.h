#pragma once
#include "packages/vehicle/LightGroup.h"

namespace vehicle {

// A car's lamps by purpose. The driver switches low and high beams, blinkers and hazard lights;
// brake and reverse lights follow the car by themselves, tail lights follow the low beams, and
// blinkers flash at `blinkerInterval`.
class LightsManager {
public:
    LightGroup lowBeamLights;
    LightGroup highBeamLights;
    LightGroup tailLights;
    LightGroup brakeLights;
    LightGroup reverseLights;
    LightGroup leftBlinkers;
    LightGroup rightBlinkers;
    LightGroup extraLights;
    float blinkerInterval = 0.5f;  // seconds on, then as long off

    template <class V> void Fields(V& v) {
        v("lowBeamLights", lowBeamLights);
        v("highBeamLights", highBeamLights);
        v("tailLights", tailLights);
        v("brakeLights", brakeLights);
        v("reverseLights", reverseLights);
        v("leftBlinkers", leftBlinkers);
        v("rightBlinkers", rightBlinkers);
        v("extraLights", extraLights);
        v("blinkerInterval", blinkerInterval);
    }

    // --- State ---
    bool leftBlinkerState = false;   // the left blinker is switched on (flashing)
    bool rightBlinkerState = false;
    bool hazardLightState = false;

    void SetLowBeams(bool on);
    void ToggleLowBeams() { SetLowBeams(!lowBeamLights.on); }
    void SetHighBeams(bool on) { highBeamLights.SetState(on); }
    void ToggleHighBeams() { SetHighBeams(!highBeamLights.on); }
    // Switching one blinker on switches the other off.
    void ToggleLeftBlinker();
    void ToggleRightBlinker();
    void ToggleHazardLights() { hazardLightState = !hazardLightState; }
    // Every lamp off and every switch back to off.
    void TurnAllOff();

    // Once per step: brake and reverse lamps from the car, blinker flashing. dt in seconds.
    void Update(float dt, bool braking, bool reversing);

private:
    float blinkTimer_ = 0;
};

} // namespace vehicle

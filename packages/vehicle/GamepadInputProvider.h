#pragma once
#include "packages/vehicle/InputProvider.h"

namespace vehicle {

// Driving from the first gamepad: right trigger throttle, left trigger brake, left stick
// steering (with a dead zone), A handbrake, right / left shoulder shift up / down, Y engine,
// the D-pad for lights and blinkers; the left stick also walks.
class GamepadInputProvider : public InputProvider {
    ENGINE_COMPONENT(GamepadInputProvider, InputProvider)
public:
    float steeringDeadZone = 0.12f;
    float steeringExponent = 1.5f;  // > 1 gives finer control near the centre

    float Throttle() const override;
    float Brakes() const override;
    float Steering() const override;
    float Handbrake() const override;
    bool ShiftUp() const override;
    bool ShiftDown() const override;
    bool EngineStartStop() const override;
    bool LowBeamLights() const override;
    bool HighBeamLights() const override;
    bool LeftBlinker() const override;
    bool RightBlinker() const override;
    bool HazardLights() const override;
    engine::Vector2 CharacterMovement() const override;

    void Update() override;

private:
    bool Pressed(int button) const;
    bool held_[15] = {};
    bool pressed_[15] = {};
};

} // namespace vehicle

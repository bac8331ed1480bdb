#pragma once
#include <string>

#include "packages/vehicle/InputProvider.h"

namespace vehicle {

// Driving from the keyboard. Keys are named as the engine's input names them ("w", "up",
// "space", "left shift"...); each action takes a key and an alternative. Held keys ramp the
// throttle, brake and steering at `rise` and back at `fall` per second, as a foot and hands would.
class KeyboardInputProvider : public InputProvider {
    ENGINE_COMPONENT(KeyboardInputProvider, InputProvider)
public:
    std::string throttleKey = "w", throttleAlt = "up";
    std::string brakeKey = "s", brakeAlt = "down";
    std::string steerLeftKey = "a", steerLeftAlt = "left";
    std::string steerRightKey = "d", steerRightAlt = "right";
    std::string handbrakeKey = "space", handbrakeAlt = "";
    std::string shiftUpKey = "e", shiftDownKey = "q";
    std::string engineKey = "n";
    std::string lowBeamKey = "l", highBeamKey = "k";
    std::string leftBlinkerKey = "z", rightBlinkerKey = "v", hazardKey = "x";
    std::string hornKey = "h";
    float rise = 4;   // per second toward a held key
    float fall = 6;   // per second back when let go

    float Throttle() const override { return throttle_; }
    float Brakes() const override { return brakes_; }
    float Steering() const override { return steering_; }
    float Handbrake() const override;
    bool ShiftUp() const override;
    bool ShiftDown() const override;
    bool EngineStartStop() const override;
    bool LowBeamLights() const override;
    bool HighBeamLights() const override;
    bool LeftBlinker() const override;
    bool RightBlinker() const override;
    bool HazardLights() const override;
    bool Horn() const override;
    // WASD (or the arrows) for walking.
    engine::Vector2 CharacterMovement() const override;

    void Update() override;

private:
    static bool Held(const std::string& key, const std::string& alt = "");
    static bool Pressed(const std::string& key);
    static float Ramp(float value, float target, float rise, float fall, float dt);

    float throttle_ = 0, brakes_ = 0, steering_ = 0;
};

} // namespace vehicle

#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"
#include "packages/vehicle/InputProvider.h"

namespace vehicle {

// Driving input from the touch HUD. The HUD's controls call the setters; steering comes from
// one of three schemes: an on-screen steering wheel, left/right buttons (the wheels turn while a
// button is held and centre again when let go), or tilting the device.
class MobileInputProvider : public InputProvider {
    ENGINE_COMPONENT(MobileInputProvider, InputProvider)
public:
    enum class SteeringInputType { SteeringWheel = 0, Buttons = 1, Accelerometer = 2 };

    SteeringInputType steeringInputType = SteeringInputType::Buttons;
    float buttonSteerSpeed = 3;   // steering units per second while a button is held
    float buttonReturnSpeed = 5;  // per second back to centre when none is
    float tiltSensitivity = 2.5f; // steering per g of sideways tilt
    float tiltDeadZone = 0.05f;   // g of tilt that steer nothing

    // --- Fed by the HUD ---
    // Steering wheel control, [-1, 1].
    void SetSteeringWheel(float value);
    void SetSteerLeft(bool held);
    void SetSteerRight(bool held);
    // Sideways acceleration from the device's sensor, in g (positive: tilted right).
    void SetTilt(float sideways);
    void SetThrottle(float value);
    void SetBrakes(float value);
    void SetHandbrake(float value);
    void SetMovement(const engine::Vector2& value);
    void PressShiftUp() { shiftUp_ = true; }
    void PressShiftDown() { shiftDown_ = true; }
    void PressEngineStartStop() { startStop_ = true; }
    void PressLowBeamLights() { lowBeam_ = true; }
    void PressHighBeamLights() { highBeam_ = true; }
    void PressLeftBlinker() { left_ = true; }
    void PressRightBlinker() { right_ = true; }
    void PressHazardLights() { hazard_ = true; }
    void SetHorn(bool held) { horn_ = held; }

    float Throttle() const override { return throttle_; }
    float Brakes() const override { return brakes_; }
    float Steering() const override;
    float Handbrake() const override { return handbrake_; }
    bool ShiftUp() const override { return shiftUp_; }
    bool ShiftDown() const override { return shiftDown_; }
    bool EngineStartStop() const override { return startStop_; }
    bool LowBeamLights() const override { return lowBeam_; }
    bool HighBeamLights() const override { return highBeam_; }
    bool LeftBlinker() const override { return left_; }
    bool RightBlinker() const override { return right_; }
    bool HazardLights() const override { return hazard_; }
    bool Horn() const override { return horn_; }
    engine::Vector2 CharacterMovement() const override { return movement_; }
    void EndFrame() override;

    void Update() override;

private:
    static float Clean(float v, float lo, float hi, const char* what);

    float wheel_ = 0, tilt_ = 0, buttonSteer_ = 0;
    bool leftHeld_ = false, rightHeld_ = false;
    float throttle_ = 0, brakes_ = 0, handbrake_ = 0;
    engine::Vector2 movement_;
    bool shiftUp_ = false, shiftDown_ = false, startStop_ = false;
    bool lowBeam_ = false, highBeam_ = false, left_ = false, right_ = false, hazard_ = false, horn_ = false;
};

} // namespace vehicle

template <> struct engine::EnumNames<vehicle::MobileInputProvider::SteeringInputType> {
    static std::vector<std::string> names() { return {"SteeringWheel", "Buttons", "Accelerometer"}; }
};

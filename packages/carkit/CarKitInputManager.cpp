/*
 * Builds a fresh set of inputs each frame, then raises the camera events. The set is stored before
 * the events go out, so a listener that calls GetInputs gets this frame's values.
 */
#include "packages/carkit/CarKitInputManager.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "packages/vehicle/VehicleController.h"

namespace carkit {

CarKitInputManager& CarKitInputManager::Get() { return engine::Engine::Current().GetOrAddModule<CarKitInputManager>(); }

void CarKitInputManager::ChangeCamera() { OnChangeCamera.Invoke(); }

void CarKitInputManager::OnBeginFrame() {
    using engine::Input;
    DriverInputs in;
    // Without an active vehicle the driving inputs keep their defaults, while orbit and scroll are
    // still read.
    if (vehicle::VehicleController* car = vehicle::VehicleController::Active()) {
        const vehicle::InputStates& s = car->input.states;
        in.throttleInput = s.throttle;
        in.brakeInput = s.brakes;
        in.steerInput = s.steering;
        in.clutchInput = s.clutch;
        in.handbrakeInput = s.handbrake;
        in.gearInput = car->powertrain.transmission.gear;
    }
    in.orbitX = Input::GetAxis("Mouse X") * orbitGain;
    in.orbitY = Input::GetAxis("Mouse Y") * orbitGain;
    in.scroll = Input::mouseScrollDelta();
    inputs_ = in;

    const bool padChange = Input::GetGamepadButton(engine::GamepadButton::Y);
    // The pad button is compared with its state in the last frame, so holding it for three frames
    // changes the camera once.
    if (Input::GetKeyDown(changeCameraKey) || (padChange && !padChangeHeld_)) ChangeCamera();
    padChangeHeld_ = padChange;
    const bool back = Input::GetKey(lookBackKey) || Input::GetGamepadButton(engine::GamepadButton::LeftShoulder);
    // Raised on changes only: true once on press, false once when both the key and the button are
    // released.
    if (back != lookingBack_) {
        lookingBack_ = back;
        OnLookBack.Invoke(back);
    }
}

} // namespace carkit

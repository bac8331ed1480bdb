// Keyboard and gamepad drive the active car through the engine's input.
#include <gtest/gtest.h>

#include "CarFixture.h"
#include "engine/input/Input.h"
#include "packages/vehicle/GamepadInputProvider.h"
#include "packages/vehicle/KeyboardInputProvider.h"

using namespace vehicle;
using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::KeyCode;

namespace {
// Adds a settled car on flat ground to the fixture. Tests inject raw key or pad states, run frames
// so that a provider can pass them on, and read the result from the car's own input states.
class Devices : public CarFixture {
protected:
    void SetUp() override {
        CarFixture::SetUp();
        // Input state is static, so keys or axes injected by an earlier test would still count as
        // held.
        Input::Reset();
        Ground();
        car = Car("Car", {0, kRideHeight, 0});
        // Ten frames of 0.02 s give the car 0.2 s to settle on its wheels before the driving
        // starts.
        Frames(10);
    }
    void TearDown() override {
        Input::Reset();
        CarFixture::TearDown();
    }
    VehicleController* car = nullptr;
};
} // namespace

TEST_F(Devices, KeysRampThePedalsAndSteerTheCar) {
    auto* keys = engine::SceneObject::Create("Keys")->AddComponent<KeyboardInputProvider>();
    Input::InjectKey(KeyCode::W, true);
    Input::InjectKey(KeyCode::A, true);
    // Three frames, 0.06 s, must land partway up the ramp; the 50 that follow add a second, enough
    // to reach exactly 1.
    Frames(3);
    EXPECT_GT(car->input.states.throttle, 0);
    EXPECT_LT(car->input.states.throttle, 1) << "the throttle ramps";
    Frames(50);
    EXPECT_FLOAT_EQ(car->input.states.throttle, 1);
    EXPECT_FLOAT_EQ(car->input.states.steering, -1);
    EXPECT_GT(car->Speed(), 1.0f);
    EXPECT_LT(car->steering.angle, 0) << "wheels turned left";
    Input::InjectKey(KeyCode::W, false);
    Input::InjectKey(KeyCode::A, false);
    Input::InjectKey(KeyCode::Space, true);
    // Letting go ramps back too, so 0.6 s pass before the pedals are compared with exact zeros.
    Frames(30);
    EXPECT_FLOAT_EQ(car->input.states.throttle, 0);
    EXPECT_FLOAT_EQ(car->input.states.steering, 0);
    EXPECT_FLOAT_EQ(car->input.states.handbrake, 1);
    Input::InjectKey(KeyCode::Space, false);
    // One press of the shift key, one change (manual box); the lamp keys switch the lights.
    car->transmissionType = TransmissionType::Manual;
    // Read after the switch to manual, so the one gear gained below comes from the key and not
    // from the automatic box.
    const int gear = car->powertrain.transmission.gear;
    Input::InjectKey(KeyCode::E, true);
    Frames(1);
    Input::InjectKey(KeyCode::E, false);
    Input::InjectKey(KeyCode::L, true);
    // L stays down for all 20 frames. If a held key flipped the lamps every frame, an even number
    // of flips would leave them as they were, so a lit lamp shows that only the press counts.
    Frames(20);
    EXPECT_EQ(car->powertrain.transmission.gear, gear + 1);
    EXPECT_TRUE(car->lightsManager.lowBeamLights.on);
    // Walking keys.
    Input::InjectKey(KeyCode::D, true);
    Frames(1);
    EXPECT_FLOAT_EQ(InputProvider::CombinedCharacterMovement().x, 1);
    // D is still held here. Disabling the provider must remove its share at once, with no frame
    // run in between.
    keys->SetEnabled(false);
    EXPECT_FLOAT_EQ(InputProvider::CombinedCharacterMovement().x, 0);
}

TEST_F(Devices, AGamepadDrivesWithTriggersAndStick) {
    engine::SceneObject::Create("Pad")->AddComponent<GamepadInputProvider>();
    Input::InjectGamepadConnected(true);
    Input::InjectGamepadAxis(GamepadAxis::RightTrigger, 0.8f);
    Input::InjectGamepadAxis(GamepadAxis::LeftX, 0.05f);  // inside the dead zone
    Frames(2);
    // The trigger value arrives unchanged after two frames, with no ramp as there is for keys.
    EXPECT_FLOAT_EQ(car->input.states.throttle, 0.8f);
    EXPECT_FLOAT_EQ(car->input.states.steering, 0);
    Input::InjectGamepadAxis(GamepadAxis::LeftX, 1);
    Input::InjectGamepadButton(GamepadButton::RightShoulder, true);
    Frames(2);
    EXPECT_FLOAT_EQ(car->input.states.steering, 1);
    // A raw 0.56 must come out below 0.5 in size, so the stick's response is less than
    // proportional here, though full deflection still gave 1.
    Input::InjectGamepadAxis(GamepadAxis::LeftX, -0.56f);
    Frames(2);
    EXPECT_LT(car->input.states.steering, -0.2f);
    EXPECT_GT(car->input.states.steering, -0.5f) << "finer near the centre";
    // Unplugged: nothing.
    Input::InjectGamepadConnected(false);
    // The trigger was never returned to zero, so a throttle of 0 shows that the connection itself
    // gates the pad.
    Frames(2);
    EXPECT_FLOAT_EQ(car->input.states.throttle, 0);
}

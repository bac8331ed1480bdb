// Lights manager, input handler and touch schemes, engine sound mixer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "packages/vehicle/AnalogGauge.h"
#include "packages/vehicle/EngineSoundMixer.h"
#include "packages/vehicle/LightsManager.h"
#include "packages/vehicle/MobileInputProvider.h"
#include "packages/vehicle/VehicleInputHandler.h"
#include "support/EngineFixture.h"

using namespace vehicle;

namespace {
class Lights : public EngineFixture {
protected:
    // Each lamp gets an object of its own, so a test can destroy one without touching the others,
    // and is entered directly in the group the manager will switch.
    LightSource* Lamp(LightGroup& group) {
        auto* l = engine::SceneObject::Create("Lamp")->AddComponent<LightSource>();
        group.lightSources.emplace_back(l);
        return l;
    }
    LightsManager m;
};
} // namespace

TEST_F(Lights, BrakeAndReverseFollowTheCarAndBlinkersFlash) {
    LightSource* brake = Lamp(m.brakeLights);
    LightSource* reverse = Lamp(m.reverseLights);
    LightSource* left = Lamp(m.leftBlinkers);
    LightSource* right = Lamp(m.rightBlinkers);
    int changes = 0;
    brake->onStateChanged.AddListener([&](bool) { ++changes; });
    // The flags after the time step are braking and reversing. Two equal updates in a row check
    // that a lamp reports changes of state, not every call.
    m.Update(0.02f, true, false);
    m.Update(0.02f, true, false);
    EXPECT_TRUE(brake->isOn);
    EXPECT_EQ(changes, 1);  // announced once, not every step
    EXPECT_FALSE(reverse->isOn);
    m.Update(0.02f, false, true);
    EXPECT_FALSE(brake->isOn);
    EXPECT_TRUE(reverse->isOn);

    m.ToggleLeftBlinker();
    int flips = 0;
    bool last = false;
    for (int i = 0; i < 100; ++i) {  // 2 s at 0.5 s on, 0.5 s off
        m.Update(0.02f, false, false);
        // Counts changes in either direction, starting from dark. Over 2 s the lamp goes on, off
        // at 0.5 s, on at 1 s and off at 1.5 s, which makes four.
        if (left->isOn != last) ++flips;
        last = left->isOn;
        EXPECT_FALSE(right->isOn);
    }
    EXPECT_EQ(flips, 4);
    m.ToggleRightBlinker();  // takes over from the left one
    EXPECT_FALSE(m.leftBlinkerState);
    // Switches the right blinker off again, so the hazard check starts with neither side selected
    // and both lamps must light because of the hazards alone.
    m.ToggleRightBlinker();
    m.ToggleHazardLights();
    m.Update(0.02f, false, false);
    EXPECT_TRUE(left->isOn && right->isOn);
    m.ToggleHazardLights();
    m.Update(0.02f, false, false);
    EXPECT_FALSE(left->isOn || right->isOn);
}

TEST_F(Lights, BeamsTailsAndABrokenLampStaysDark) {
    LightSource* low = Lamp(m.lowBeamLights);
    LightSource* tail = Lamp(m.tailLights);
    LightSource* high = Lamp(m.highBeamLights);
    m.ToggleLowBeams();
    // The tail lamps have no toggle of their own here; they come on and go off with the low beams.
    EXPECT_TRUE(low->isOn && tail->isOn);
    m.ToggleHighBeams();
    EXPECT_TRUE(high->isOn && m.highBeamLights.on);
    int cracked = 0;
    high->onCracked.AddListener([&] { ++cracked; });
    high->CrackMe(true);
    EXPECT_EQ(cracked, 1);
    EXPECT_TRUE(high->isOn);  // a cracked lamp still lights
    high->BrokeMe();
    EXPECT_FALSE(high->isOn);
    m.SetHighBeams(false);
    // A full off and on cycle asks the broken lamp to light afresh, and it must still refuse.
    m.SetHighBeams(true);
    EXPECT_FALSE(high->isOn);
    // LitCount() looks at the lamps themselves, so it is zero even though the group was just asked
    // to be on.
    EXPECT_EQ(m.highBeamLights.LitCount(), 0);
    // A lamp that is gone is skipped.
    engine::SceneObject::DestroyImmediate(low->gameObject());
    // The group still lists the destroyed lamp, so the switch has to step over it and go on to the
    // tail lamp.
    m.SetLowBeams(false);
    EXPECT_FALSE(tail->isOn);
    m.TurnAllOff();
    EXPECT_FALSE(m.hazardLightState);
}

TEST_F(EngineFixture, TouchSchemesFeedTheInputHandler) {
    auto* hud = engine::SceneObject::Create("HUD")->AddComponent<MobileInputProvider>();
    VehicleInputHandler input;

    hud->steeringInputType = MobileInputProvider::SteeringInputType::SteeringWheel;
    hud->SetSteeringWheel(-0.6f);
    hud->SetThrottle(0.8f);
    // The handler takes nothing from the HUD until ReadProviders() runs, so it is called after
    // each change and before each check.
    input.ReadProviders();
    EXPECT_FLOAT_EQ(input.states.steering, -0.6f);
    EXPECT_FLOAT_EQ(input.states.throttle, 0.8f);

    // Buttons: the wheels turn while held and centre again when let go.
    hud->steeringInputType = MobileInputProvider::SteeringInputType::Buttons;
    hud->SetSteerRight(true);
    Frames(10);  // 0.2 s
    input.ReadProviders();
    // Steering grows with the time the button is held: the rate times 0.2 s, with tolerance for
    // the frame steps. Another second reaches the limit of 1, and 0.4 s after release it is back
    // at exactly zero.
    EXPECT_NEAR(input.states.steering, hud->buttonSteerSpeed * 0.2f, 0.02f);
    Frames(50);
    input.ReadProviders();
    EXPECT_FLOAT_EQ(input.states.steering, 1);
    hud->SetSteerRight(false);
    Frames(20);
    input.ReadProviders();
    EXPECT_FLOAT_EQ(input.states.steering, 0);

    // Tilt, with a dead zone.
    hud->steeringInputType = MobileInputProvider::SteeringInputType::Accelerometer;
    hud->SetTilt(0.03f);
    input.ReadProviders();
    EXPECT_FLOAT_EQ(input.states.steering, 0);
    hud->SetTilt(0.25f);
    input.ReadProviders();
    // The dead zone is subtracted, not just skipped, so steering starts from zero at its edge.
    // With a dead zone of 0.05 and a sensitivity of 2, a tilt of 0.25 would give 0.4.
    EXPECT_NEAR(input.states.steering, (0.25f - hud->tiltDeadZone) * hud->tiltSensitivity, 1e-5f);
    hud->SetTilt(-3);
    input.ReadProviders();
    EXPECT_FLOAT_EQ(input.states.steering, -1);

    // One-shot presses reach the handler once and stay until the car uses them.
    hud->PressShiftUp();
    input.ReadProviders();
    EXPECT_TRUE(input.states.shiftUp);
    Frames(1);
    // The HUD has dropped the press while the handler still holds it; otherwise one tap could
    // shift again on the next read.
    EXPECT_FALSE(hud->ShiftUp());

    // Switched off, the handler keeps what code gives it.
    input.enabled = false;
    input.SetThrottle(0.25f);
    input.ReadProviders();
    // The HUD still offers its throttle of 0.8 from earlier, so 0.25 shows that the read left the
    // handler alone.
    EXPECT_FLOAT_EQ(input.states.throttle, 0.25f);

    engine::LogCapture log;
    input.SetBrakes(NAN);
    // NaN becomes zero and is logged by input name, while a number outside the range, such as the
    // steering of 4 below, is clamped.
    EXPECT_FLOAT_EQ(input.states.brakes, 0);
    EXPECT_TRUE(log.Contains("brakes", engine::LogLevel::Warning));
    input.SetSteering(4);
    EXPECT_FLOAT_EQ(input.states.steering, 1);

    // Walking input of all providers.
    hud->SetMovement({0.5f, -2});
    EXPECT_FLOAT_EQ(InputProvider::CombinedCharacterMovement().x, 0.5f);
    // Each axis is clamped by itself: -2 becomes -1 while 0.5 passes unchanged.
    EXPECT_FLOAT_EQ(InputProvider::CombinedCharacterMovement().y, -1);
    hud->SetEnabled(false);
    EXPECT_FLOAT_EQ(InputProvider::CombinedCharacterMovement().x, 0);
}

TEST(EngineSoundMixer, LayersFollowRpmAndLoad) {
    EngineSoundMixer m;
    auto settle = [&](float rpm, float load, bool running) {
        // The mixer eases towards its targets, so each state is held for 100 × 0.02 = 2 s before
        // volumes and pitches are read.
        for (int i = 0; i < 100; ++i) m.Update(0.02f, rpm, load, running);
    };
    settle(900, 0, true);
    EXPECT_GT(m.layers[0].volume, 0.1f);
    EXPECT_FLOAT_EQ(m.layers[1].volume, 0);
    EXPECT_NEAR(m.layers[0].currentPitch, 1, 1e-4f);
    settle(4500, 1, true);
    EXPECT_FLOAT_EQ(m.layers[0].volume, 0);
    EXPECT_GT(m.layers[1].volume, 0.1f);
    EXPECT_GT(m.layers[2].volume, 0.1f);
    // With pitch as the ratio of engine rpm to layer rpm, 1.5 at 4500 puts the second layer at
    // 3000 rpm, just as 1 at 900 puts the first at 900.
    EXPECT_NEAR(m.layers[1].currentPitch, 1.5f, 1e-3f);
    const float loud = m.volume;
    settle(4500, 0, true);
    // Same rpm with the load taken away: the engine must become clearly quieter off the throttle,
    // not just change layers.
    EXPECT_LT(m.volume, loud * 0.7f);
    m.baseVolume = 0;  // showroom cars
    settle(4500, 1, true);
    EXPECT_LT(m.volume, 1e-4f);
    m.baseVolume = 0.6f;
    settle(4500, 1, false);
    // Volume was restored first, so the silence here comes from the engine not running.
    EXPECT_LT(m.volume, 1e-4f);
}

TEST_F(EngineFixture, AnalogGaugeTurnsItsNeedleAcrossTheDial) {
    auto* dial = engine::SceneObject::Create("Rev counter");
    auto* needle = engine::SceneObject::Create("Needle", dial->transform());
    auto* g = dial->AddComponent<vehicle::AnalogGauge>();
    g->needle = needle;
    g->maxValue = 8000;
    EXPECT_FLOAT_EQ(g->AngleFor(0), 135);
    // The dial spans 135 to -135 degrees evenly: 135 - 270 × 4000 / 8000 = 0, the needle pointing
    // straight up. The rotation check at the end relies on that.
    EXPECT_FLOAT_EQ(g->AngleFor(4000), 0);
    EXPECT_FLOAT_EQ(g->AngleFor(9000), -135);  // pinned at the end stop
    g->SetValue(4000);
    Frames(1);
    EXPECT_GT(g->shownValue, 0);
    EXPECT_LT(g->shownValue, 4000) << "the needle eases";
    Frames(100);
    EXPECT_NEAR(g->shownValue, 4000, 1);
    const engine::Vector3 up = needle->transform()->localRotation() * engine::Vector3::up();
    EXPECT_NEAR(up.y, 1, 1e-3f);
    g->SetValue(NAN);
    // A NaN is ignored and the last good value stays, so a bad reading cannot spoil the needle's
    // easing.
    EXPECT_FLOAT_EQ(g->value, 4000);
}

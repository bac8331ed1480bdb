/*
 * Checks how the effects volume reaches the audio mixers: the conversion from slider to decibels,
 * then the fades GameData starts on the master mixer and on the active vehicle's mixer. Each fade
 * test writes, mutes or reapplies the volume, runs frames and reads the exposed parameters back.
 * Fades last half a second of real time, so the number and length of the frames decide which point
 * of the fade is measured.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Time.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "packages/carkit/CarKitSettings.h"
#include "packages/vehicle/VehicleController.h"
#include "StateFixture.h"

using engine::AudioMixer;

TEST(GameDataVolume, SliderValueToDecibels) {
    struct Case {
        float value, maxVolume, db;
    };
    // The value is held between 0.0001 and 1, and the result runs from -80 dB up to maxVolume:
    // log10(value) * (maxVolume + 80) / 4 + maxVolume. For 0.5 and a maximum of -10 that is 17.5 *
    // -0.30103 - 10, about -15.27.
    const Case cases[] = {
        {1.0f, 0, 0},        {0.5f, 0, -6.0206f},  {0.1f, 0, -20},       {0.0001f, 0, -80},
        {0.0f, 0, -80},      {-1.0f, 0, -80},      {2.0f, 0, 0},         {0.5f, -10, 70 * std::log10(0.5f) * 0.25f - 10},
    };
    for (const Case& c : cases) EXPECT_NEAR(GameData::ValueToVolume(c.value, c.maxVolume), c.db, 1e-3) << c.value << ", " << c.maxVolume;
}

// The shipped mixers: the car kit's group lives on "Main" (exposed "volume"), the player's
// vehicle carries "Vehicle" (exposed "attenuation"); both start at 0 dB.
class GameDataMixers : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        auto group = carkit::CarKitSettings::Instance().audioMixer;
        ASSERT_TRUE(group);
        // Shares ownership, so the mixer outlives the local group handle.
        main = group->mixer().shared_from_this();
        car = engine::SceneObject::Create("car")->AddComponent<vehicle::VehicleController>();
        car->soundMixer = engine::Resources::Load<AudioMixer>("Audio/Mixers/Vehicle");
        ASSERT_TRUE(car->soundMixer);
        vehicle::VehicleController::SetActive(car);
    }
    float Main() const {
        // No test expects 99, so a parameter that was not read stands out.
        float v = 99;
        EXPECT_TRUE(main->GetFloat("volume", v));
        return v;
    }
    float Car() const {
        float v = 99;
        EXPECT_TRUE(car->soundMixer->GetFloat("attenuation", v));
        return v;
    }
    std::shared_ptr<AudioMixer> main;
    vehicle::VehicleController* car = nullptr;
};

TEST_F(GameDataMixers, VolumeWriteFadesBothMixersOverHalfASecondOfRealTime) {
    ASSERT_FLOAT_EQ(Main(), 0);
    GameData::VolumeFx(0.5f);
    // Paused right after the write: the fade goes on in real time.
    engine::Time::SetTimeScale(0);
    // 0.25 s, half of the fade. It is linear in decibels, so half of -6.0206 is reached.
    Frames(5, 0.05);
    EXPECT_NEAR(Main(), -3.0103f, 1e-3);
    EXPECT_NEAR(Car(), -3.0103f, 1e-3);
    Frames(5, 0.05);
    EXPECT_NEAR(Main(), -6.0206f, 1e-3);
    EXPECT_NEAR(Car(), -6.0206f, 1e-3);
    EXPECT_NEAR(main->FindGroup("Vehicles")->EffectiveVolumeDb(), -6.0206f - 2, 1e-3) << "the kit's group hears master + its own fader";
}

TEST_F(GameDataMixers, ZeroVolumeIsStoredTinyAndSilences) {
    GameData::VolumeFx(0);
    EXPECT_FLOAT_EQ(PrefsSaver::GetFloat("VolumeFx", -1), 0.0001f);
    Frames(30, 0.02);
    EXPECT_FLOAT_EQ(Main(), -80);
    EXPECT_FLOAT_EQ(Car(), -80);
    // A plain conversion of -80 dB would leave a gain of 0.0001; the bottom of the scale counts as
    // full silence.
    EXPECT_FLOAT_EQ(main->master()->EffectiveGain(), 0);
}

TEST_F(GameDataMixers, AWriteWhilePausedIsStoredButTheMixersStayMuted) {
    GameData::MuteSounds();
    Frames(30, 0.02);
    ASSERT_FLOAT_EQ(Main(), -80);
    // Paused before the write this time: the value is stored but no fade starts. The second of
    // frames below is twice a fade's length, enough to expose one.
    engine::Time::SetTimeScale(0);
    GameData::VolumeFx(0.8f);
    Frames(50, 0.02);
    EXPECT_FLOAT_EQ(GameData::VolumeFx(), 0.8f);
    EXPECT_FLOAT_EQ(Main(), -80);
    EXPECT_FLOAT_EQ(Car(), -80);

    // Leaving the pause restores the stored level.
    engine::Time::SetTimeScale(1);
    GameData::SetVolumeToMixers();
    Frames(30, 0.02);
    EXPECT_NEAR(Main(), GameData::ValueToVolume(0.8f, 0), 1e-4);
    EXPECT_NEAR(Car(), GameData::ValueToVolume(0.8f, 0), 1e-4);
}

TEST_F(GameDataMixers, ANewFadeReplacesOneStillRunning) {
    GameData::MuteSounds();
    Frames(5, 0.05);  // half way down to -80
    ASSERT_NEAR(Main(), -40, 1e-3);
    GameData::SetVolumeToMixers();  // back up to VolumeFx (0.5 by default)
    Frames(5, 0.05);
    // Half way from -40 to -6.0206 is about -23.01. The older fade would have ended at -80 by now,
    // so any part it still played would show.
    EXPECT_NEAR(Main(), (-40 + -6.0206f) / 2, 1e-3) << "only the newer fade drives the parameter";
    Frames(10, 0.05);
    EXPECT_NEAR(Main(), -6.0206f, 1e-3);
}

TEST_F(GameDataMixers, WithoutTheVehicleOnlyTheMasterFades) {
    vehicle::VehicleController::SetActive(nullptr);
    GameData::MuteSounds();
    Frames(30, 0.02);
    EXPECT_FLOAT_EQ(Main(), -80);
    // The car still exists and its mixer can be read, but only the active vehicle's mixer is
    // faded.
    EXPECT_FLOAT_EQ(Car(), 0);
}

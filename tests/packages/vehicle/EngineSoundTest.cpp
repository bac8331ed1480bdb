// The engine's running sound plays from the car, its layers following rpm.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CarFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

using namespace vehicle;

namespace {
// One second of a mono sine wave at 22050 samples per second. A step of 0.05 rad per sample gives
// 22050 × 0.05 / 2π, about 175 Hz.
std::shared_ptr<engine::AudioClip> Hum() {
    std::vector<float> samples(22050);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(i * 0.05f);
    return engine::AudioClip::Create("hum", samples, 1, 22050);
}
} // namespace

TEST_F(CarFixture, TheRunningSoundPlaysThroughTheCarsMixerAndRisesWithRpm) {
    Ground();
    auto* car = Car("Car", {0, kRideHeight, 0});
    car->engineSound.clip = Hum();
    car->soundMixer = engine::AudioMixer::Create("Vehicle");
    // The group exists before the first drive, so the sources can be routed to it when they are
    // made.
    auto engineGroup = car->soundMixer->AddGroup("Engine", *car->soundMixer->master());
    Drive(car, 0.5f, 0);
    const auto& sources = car->engineSound.sources();
    ASSERT_EQ(sources.size(), car->engineSound.layers.size());
    for (const auto& s : sources) {
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_TRUE(s->loop);
        EXPECT_EQ(s->outputAudioMixerGroup, engineGroup);
        EXPECT_TRUE(s->transform()->IsChildOf(*car->transform()));
    }
    const float idleLow = sources[0]->volume;
    EXPECT_GT(idleLow, 0.05f);
    // Pitch is the ratio of engine speed to the layer's own rpm: an engine at 1000 rpm plays a 900
    // rpm layer at about 1.11.
    EXPECT_NEAR(sources[0]->pitch, car->EngineRpm() / car->engineSound.layers[0].rpm, 0.05f);
    Drive(car, 3, 1);
    EXPECT_GT(car->EngineRpm(), 2500);
    EXPECT_LT(sources[0]->volume, idleLow) << "the idle layer fades as the revs rise";
    // The sum of the two upper layers is checked, because they may share the sound in different
    // proportions as the revs change.
    EXPECT_GT(sources[1]->volume + sources[2]->volume, 0.1f);
    // A copy of the running car takes its sound object over instead of doubling it.
    auto* copy = engine::SceneObject::Instantiate(*car->gameObject(), {5, kRideHeight, 0}, engine::Quaternion::identity());
    Frames(2);
    auto* vc = copy->GetComponent<VehicleController>();
    // As many sources as layers means the copied object was reused; a second set would double the
    // count.
    EXPECT_EQ(copy->transform()->Find("EngineSound")->gameObject()->GetComponents<engine::AudioSource>().size(),
              car->engineSound.layers.size());
    for (const auto& s : vc->engineSound.sources()) EXPECT_TRUE(s->transform()->IsChildOf(*copy->transform()));
    // Showroom cars are silent.
    car->engineSound.baseVolume = 0;
    Drive(car, 1, 0);
    // One second of driving leaves time for the volume to fade, hence a small limit instead of
    // exact zero.
    for (const auto& s : sources) EXPECT_LT(s->volume, 1e-3f);
}

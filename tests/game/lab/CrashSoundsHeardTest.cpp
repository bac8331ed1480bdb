// Crash sounds as the player hears them, read from the loopback output of crash-lab runs: a hard
// wall hit sounds louder than a light one; a scrape sounds while the car slides along a wall and
// stops once it has left it; the effects volume at -80 dB silences the scrape.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/lab/ScenarioRunner.h"
#include "game/state/StateFixture.h"
#include "game/vehicle_parts/BumpSoundMulti.h"
#include "game/vehicle_parts/ScrapeVoices.h"
#include "game/vehicle_parts/Sparkles.h"
#include "packages/carkit/CarKitSettings.h"

using namespace engine;

namespace {
constexpr int kRate = 48000;
constexpr int kFrameSamples = kRate / 50;  // one 0.02 s frame

float Rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0 : static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
}

ScenarioRunner::Scenario Shipped(const std::string& name) {
    ScenarioRunner::Scenario s;
    EXPECT_TRUE(ScenarioRunner::Load((Resources::ContentRoot() / "scenarios" / (name + ".json")).string(), s));
    return s;
}
} // namespace

class CrashSoundsHeard : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        ASSERT_TRUE(AudioModule::Get().OpenLoopback(kRate, 1));
        ears = SceneObject::Create("Ears");
        ears->AddComponent<AudioListener>();
    }
    // Runs a scenario; afterwards only the crash sounds (the kit's group) are heard, from beside the car.
    SceneObject* Run(const ScenarioRunner::Scenario& s) {
        ScenarioRunner::Report report;
        EXPECT_TRUE(ScenarioRunner::Run(s, report));
        SceneObject* car = SceneObject::Find(s.cars.front().name);
        EXPECT_TRUE(carkit::CarKitSettings::Instance().audioMixer);
        Follow(car);
        return car;
    }
    // The ears beside the car, hearing nothing but the crash sounds (engine hum and tyres muted).
    void Follow(SceneObject* car) {
        ears->transform()->SetPosition(car->transform()->position() + Vector3(-2, 1, 0));
        const auto& crashGroup = carkit::CarKitSettings::Instance().audioMixer;
        for (AudioSource* source : SceneObject::FindObjectsOfType<AudioSource>())
            if (source->outputAudioMixerGroup != crashGroup) source->mute = true;
    }
    // The next `seconds` of output, the scene stepping along with it frame by frame; counts the
    // frames in which a scrape voice sounded.
    std::vector<float> Listen(SceneObject* car, float seconds) {
        std::vector<float> out;
        scrapingFrames = 0;
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
            Frames(1);
            Follow(car);
            scrapingFrames += Scraping(car);
            std::vector<float> block = AudioModule::Get().RenderLoopback(kFrameSamples);
            out.insert(out.end(), block.begin(), block.end());
        }
        return out;
    }
    // Whether any of the car's pooled scrape voices sounds.
    static bool Scraping(SceneObject* car) {
        for (AudioSource* s : car->GetComponentsInChildren<AudioSource>())
            if (s->gameObject()->name.rfind("Scrape Voice", 0) == 0 && s->isPlaying()) return true;
        return false;
    }
    SceneObject* ears = nullptr;
    int scrapingFrames = 0;
};

TEST_F(CrashSoundsHeard, AHardWallHitSoundsLouderThanALightOne) {
    auto hit = [&](float speed, float z) {
        ScenarioRunner::Scenario s = Shipped("wall_25");
        s.cars.front().velocity = {0, 0, speed};
        s.cars.front().position.z = z;
        s.duration = 0.5f;  // just past the hit
        SceneObject* car = Run(s);
        auto* bumps = car->GetComponent<BumpAndScrape::BumpSoundMulti>();
        EXPECT_TRUE(bumps->Source && bumps->Source->isPlaying()) << speed;
        const float loudness = Rms(AudioModule::Get().RenderLoopback(kRate / 4));
        engine.reset();
        engine = std::make_unique<Engine>();
        EXPECT_TRUE(AudioModule::Get().OpenLoopback(kRate, 1));
        ears = SceneObject::Create("Ears");
        ears->AddComponent<AudioListener>();
        return loudness;
    };
    const float light = hit(3, -0.9f);
    const float hard = hit(25, -6);
    EXPECT_GT(light, 1e-4f) << "a light knock is heard";
    EXPECT_GT(hard, light * 2) << "light " << light << ", hard " << hard;
}

TEST_F(CrashSoundsHeard, AScrapeSoundsWhileSlidingAlongAWallAndStopsAfter) {
    ScenarioRunner::Scenario s = Shipped("wall_scrape");
    s.duration = 0.6f;  // the car has met the wall and slides along it
    SceneObject* car = Run(s);
    car->GetComponent<BumpAndScrape::BumpSoundMulti>()->Source->mute = true;  // the scrape alone
    AudioModule::Get().RenderLoopback(kRate / 2);  // what was left over from before the slide
    const std::vector<float> sliding = Listen(car, 0.3f);
    EXPECT_GT(scrapingFrames, 10);
    EXPECT_GT(Rms(sliding), 1e-3f);
    EXPECT_LE(car->GetComponent<BumpAndScrape::ScrapeVoices>()->made(), 3);

    // The effects volume down: the scrape goes on, unheard.
    auto mixer = carkit::CarKitSettings::Instance().audioMixer->mixer().shared_from_this();
    ASSERT_TRUE(mixer->SetFloat("volume", -80));
    Listen(car, 0.06f);  // the output's gain ramp
    const std::vector<float> muted = Listen(car, 0.14f);
    EXPECT_GT(scrapingFrames, 3);
    EXPECT_LT(Rms(muted), 1e-5f);
    mixer->ClearFloat("volume");

    // Braked to a stop at 2 s: silence.
    Listen(car, 2.2f);
    const std::vector<float> after = Listen(car, 0.3f);
    EXPECT_EQ(scrapingFrames, 0);
    EXPECT_LT(Rms(after), Rms(sliding) / 20) << "sliding " << Rms(sliding) << ", after " << Rms(after);
}

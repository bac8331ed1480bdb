/*
 * Plays tones through the audio module into a loopback device, which hands the mixed output back
 * as samples instead of sending it to a speaker, and measures how loud each tone is. Each source
 * in a test gets its own frequency where they must be told apart, so one rendered block shows the
 * level of several sources at once. The usual path is Tone, Source, Play, Listen, AmplitudeAt.
 * Sound time advances by the frames rendered, while Frames runs the engine's own update, which the
 * tests call before checking that an ended sound was noticed. The last test works on a device of
 * its own to use up its voices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Used for both the clips and the device, so tones reach the output without a change of sample
// rate.
constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<AudioClip> Tone(float hz, float amplitude, float seconds, int channels = 1) {
    // One second at a whole number of hertz holds whole periods, so a looped tone joins its own
    // start without a click that would disturb the measurement.
    const int n = static_cast<int>(seconds * kRate);
    std::vector<float> s(static_cast<std::size_t>(n) * channels);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) s[static_cast<std::size_t>(i) * channels + c] = amplitude * static_cast<float>(std::sin(2 * kPi * hz * i / kRate));
    return AudioClip::Create("tone", std::move(s), channels, kRate);
}

// Amplitude of one frequency in a mono block (a whole number of its periods long).
float AmplitudeAt(const std::vector<float>& x, float hz) {
    std::complex<double> acc = 0;
    // Correlates the block with a rotating phasor at hz. Other tones that also fit whole periods
    // into the block cancel out, and the start phase does not matter because only the magnitude is
    // used.
    for (std::size_t i = 0; i < x.size(); ++i) acc += static_cast<double>(x[i]) * std::polar(1.0, -2 * kPi * hz * i / kRate);
    // A real sine of amplitude A sums to A × N / 2, hence the factor 2 / N: 0.5 over 4800 samples
    // gives 1200, and 2 × 1200 / 4800 = 0.5.
    return static_cast<float>(2.0 * std::abs(acc) / static_cast<double>(x.size()));
}
} // namespace

// Shared setup: a mono loopback device and a mixer with two sibling groups under the master, so
// one group can be changed while the other serves as a control.
class AudioOutputTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        audio = &AudioModule::Get();
        // One channel, because AmplitudeAt reads the block as consecutive samples of a single
        // signal.
        ASSERT_TRUE(audio->OpenLoopback(kRate, 1));
        mixer = AudioMixer::Create("Main");
        sfx = mixer->AddGroup("Sfx", *mixer->master());
        ui = mixer->AddGroup("UI", *mixer->master());
        mixer->ExposeParameter("sfxVolume", *sfx);
        mixer->ExposeParameter("volume", *mixer->master());
    }
    // Returns a source that is set up but not started. It loops so that a tone outlasts several
    // Listen calls; tests about a clip's end turn that off.
    AudioSource* Source(const std::shared_ptr<AudioClip>& clip, const std::shared_ptr<AudioMixerGroup>& group, float volume = 1) {
        SceneObject* o = SceneObject::Create("Sound");
        auto* s = o->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->volume = volume;
        s->outputAudioMixerGroup = group;
        return s;
    }
    // 0.1 s of output after 0.05 s for gain changes to settle.
    std::vector<float> Listen() {
        audio->RenderLoopback(kRate / 20);
        // 4800 frames hold 44, 100 and 200 whole periods of the 440, 1000 and 2000 Hz tones, so
        // none leaks into another's measurement.
        return audio->RenderLoopback(kRate / 10);
    }

    AudioModule* audio = nullptr;
    std::shared_ptr<AudioMixer> mixer;
    std::shared_ptr<AudioMixerGroup> sfx, ui;
};

TEST_F(AudioOutputTest, APlayedClipReachesTheMixAtItsLevel) {
    AudioSource* s = Source(Tone(1000, 0.5f, 1), sfx, 0.5f);
    EXPECT_LT(AmplitudeAt(Listen(), 1000), 1e-4f);  // nothing plays before Play
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // 0.5 amplitude × 0.5 volume.
    EXPECT_NEAR(AmplitudeAt(Listen(), 1000), 0.25f, 0.005f);
    // −6.02 dB on the group halves it; the master's exposed "volume" adds to it.
    mixer->SetFloat("sfxVolume", -6.0206f);
    EXPECT_NEAR(AmplitudeAt(Listen(), 1000), 0.125f, 0.003f);
    mixer->SetFloat("volume", -6.0206f);
    // Two halvings in decibels add up to about -12.04 dB, a quarter of 0.25.
    EXPECT_NEAR(AmplitudeAt(Listen(), 1000), 0.0625f, 0.002f);
    // The levels go back to full before muting, so the silence that follows is the mute's doing.
    // Mute is lifted again before Stop for the same reason.
    mixer->ClearAll();
    s->mute = true;
    EXPECT_LT(AmplitudeAt(Listen(), 1000), 1e-4f);
    s->mute = false;
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_LT(AmplitudeAt(Listen(), 1000), 1e-4f);
}

TEST_F(AudioOutputTest, AGroupAtMinus80DecibelsIsSilentWhileAnotherPlays) {
    Source(Tone(440, 0.5f, 1), sfx)->Play();
    Source(Tone(1000, 0.5f, 1), ui)->Play();
    std::vector<float> both = Listen();
    EXPECT_NEAR(AmplitudeAt(both, 440), 0.5f, 0.01f);
    EXPECT_NEAR(AmplitudeAt(both, 1000), 0.5f, 0.01f);

    mixer->SetFloat("sfxVolume", -80);
    std::vector<float> muted = Listen();
    EXPECT_LT(AmplitudeAt(muted, 440), 1e-4f);
    EXPECT_NEAR(AmplitudeAt(muted, 1000), 0.5f, 0.01f);

    // The game's pause: the whole mix at −80 dB.
    mixer->SetFloat("sfxVolume", 0);
    mixer->SetFloat("volume", -80);
    std::vector<float> paused = Listen();
    EXPECT_LT(AmplitudeAt(paused, 440), 1e-4f);
    EXPECT_LT(AmplitudeAt(paused, 1000), 1e-4f);
}

TEST_F(AudioOutputTest, ListenerPauseHoldsAllButRealTimeSounds) {
    AudioSource* world = Source(Tone(440, 0.5f, 1), sfx);
    AudioSource* click = Source(Tone(1000, 0.5f, 1), ui);
    click->ignoreListenerPause = true;
    world->Play();
    click->Play();
    AudioListener::SetPause(true);
    Frames(1);
    std::vector<float> held = Listen();
    EXPECT_LT(AmplitudeAt(held, 440), 1e-4f);
    EXPECT_NEAR(AmplitudeAt(held, 1000), 0.5f, 0.01f);
    EXPECT_TRUE(world->isPlaying());  // held, not stopped
    // A sound started during the pause waits for it to end.
    AudioSource* late = Source(Tone(2000, 0.5f, 1), sfx);
    // 2000 Hz sets this source apart from the held 440 Hz one in the same group.
    late->Play();
    EXPECT_LT(AmplitudeAt(Listen(), 2000), 1e-4f);
    AudioListener::SetPause(false);
    std::vector<float> resumed = Listen();
    EXPECT_NEAR(AmplitudeAt(resumed, 440), 0.5f, 0.01f);
    EXPECT_NEAR(AmplitudeAt(resumed, 2000), 0.5f, 0.01f);
    // The listener volume scales everything but the sources that ignore it.
    AudioListener::SetVolume(0.5f);
    std::vector<float> half = Listen();
    EXPECT_NEAR(AmplitudeAt(half, 440), 0.25f, 0.01f);
    // ignoreListenerPause exempts the click from the pause only; the listener volume still
    // applies, 0.5 × 0.5 = 0.25.
    EXPECT_NEAR(AmplitudeAt(half, 1000), 0.25f, 0.01f);
}

TEST_F(AudioOutputTest, SpatialSourcesFadeWithDistanceFromTheListener) {
    SceneObject* ears = SceneObject::Create("Camera");
    ears->AddComponent<AudioListener>();
    // The source stays at the origin, so this puts 10 m between the two.
    ears->transform()->SetPosition({0, 0, -10});
    AudioSource* s = Source(Tone(1000, 0.5f, 1), sfx);
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->maxDistance = 25;
    s->Play();
    Frames(1);
    // Logarithmic: 1 / 10 at 10 m.
    EXPECT_NEAR(AmplitudeAt(Listen(), 1000), 0.05f, 0.002f);
    // The formula in full is (max - d) / (max - min) = 15 / 24 = 0.625.
    s->rolloffMode = AudioSource::RolloffMode::Linear;  // (25 - 10) / 24
    EXPECT_NEAR(AmplitudeAt(Listen(), 1000), 0.5f * 15 / 24, 0.006f);
    s->spatialBlend = 0.5f;  // half of it blended with the flat level
    // Half flat level and half distance gain: 0.5 + 0.5 × 0.625 = 0.8125, times the tone's 0.5 is
    // about 0.406.
    EXPECT_NEAR(AmplitudeAt(Listen(), 1000), 0.5f * (0.5f + 0.5f * 15 / 24), 0.006f);
    // 40 m is past the 25 m maximum, where the linear mode still in force reaches zero. The
    // logarithmic mode would level off at 1 / 25 instead.
    ears->transform()->SetPosition({0, 0, -40});
    s->spatialBlend = 1;
    EXPECT_LT(AmplitudeAt(Listen(), 1000), 1e-4f);  // beyond the maximum distance
}

TEST(AudioSourceRolloff, GainByDistance) {
    // DistanceGain needs no sound device, just an engine for the scene object to live in.
    Engine e;
    SceneObject* o = SceneObject::Create("S");
    auto* s = o->AddComponent<AudioSource>();
    s->minDistance = 2;
    s->maxDistance = 20;
    struct Case {
        AudioSource::RolloffMode mode;
        float distance, gain;
    };
    // Logarithmic gain is min / distance with the distance held between min and max: 4 gives 2 /
    // 4, and 80 counts as 20 and gives 0.1. Linear at 11 is (20 - 11) / 18 = 0.5.
    const Case cases[] = {
        {AudioSource::RolloffMode::Logarithmic, 0, 1},    {AudioSource::RolloffMode::Logarithmic, 2, 1},
        {AudioSource::RolloffMode::Logarithmic, 4, 0.5f}, {AudioSource::RolloffMode::Logarithmic, 20, 0.1f},
        {AudioSource::RolloffMode::Logarithmic, 80, 0.1f}, {AudioSource::RolloffMode::Linear, 1, 1},
        {AudioSource::RolloffMode::Linear, 11, 0.5f},     {AudioSource::RolloffMode::Linear, 30, 0},
    };
    for (const Case& c : cases) {
        s->rolloffMode = c.mode;
        EXPECT_NEAR(s->DistanceGain(c.distance), c.gain, 1e-5f) << static_cast<int>(c.mode) << " at " << c.distance;
    }
}

TEST_F(AudioOutputTest, OneShotsOverlayAndEndedClipsStopPlaying) {
    AudioSource* s = Source(Tone(1000, 0.5f, 1), sfx);
    s->loop = false;
    auto blip = Tone(2000, 0.4f, 0.1f);
    s->PlayOneShot(blip, 0.5f);
    s->PlayOneShot(blip, 0.5f);  // two at once add up
    EXPECT_EQ(s->oneShotCount(), 2);
    // Rendered directly because Listen takes 0.15 s and the blip lasts 0.1 s. The two copies start
    // together, so they add in phase: 2 × 0.4 × 0.5 = 0.4.
    std::vector<float> first = audio->RenderLoopback(kRate / 20);
    EXPECT_NEAR(AmplitudeAt(first, 2000), 0.4f, 0.02f);
    audio->RenderLoopback(kRate / 5);  // past their end
    // The rendering carries the sounds past their end; the count is read after a frame has let the
    // source catch up.
    Frames(1);
    EXPECT_EQ(s->oneShotCount(), 0);

    s->clip = Tone(1000, 0.5f, 0.2f);
    s->Play();
    audio->RenderLoopback(kRate / 10);
    Frames(1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.1f, 0.02f);
    // 0.1 s has been played and 0.2 s more passes the end of the 0.2 s clip.
    audio->RenderLoopback(kRate / 5);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());

    // Playing from content: a source that plays on awake starts when its object wakes.
    SceneObject* o = SceneObject::Create("Auto");
    // Inactive while being set up, so that the clip is in place by the time the object wakes.
    o->SetActive(false);
    auto* autoPlay = o->AddComponent<AudioSource>();
    autoPlay->clip = Tone(1000, 0.5f, 1);
    EXPECT_FALSE(autoPlay->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(autoPlay->isPlaying());
    o->SetActive(false);
    EXPECT_FALSE(autoPlay->isPlaying());
}

TEST_F(AudioOutputTest, SourcesSwitchingClipsEachPlayTheirOwnClipAtTheirOwnLevel) {
    // OpenAL allocates whenever a voice changes clip, so switching sources trade voices: what
    // each source plays and how loud must not follow the voice it gave away.
    const auto low = Tone(440, 0.5f, 1), high = Tone(1000, 0.5f, 1);
    AudioSource* a = Source(low, sfx, 1);
    AudioSource* b = Source(high, sfx, 0.5f);
    a->Play();
    b->Play();
    struct Step {
        bool aHigh, bHigh;
    };
    // The steps include both sources swapping clips at once, both sharing either clip, and one
    // switching while the other replays its own.
    const Step steps[] = {{true, false}, {false, true}, {true, false}, {false, false}, {true, true}, {false, true}};
    int idleAfterFirstRound = -1;
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", a " << (step.aHigh ? "high" : "low") << ", b "
                                            << (step.bHigh ? "high" : "low"));
            a->clip = step.aHigh ? high : low;
            // Both sources restart with no rendering in between, so when they share a clip their
            // tones are in phase and the levels add: 0.5 + 0.25 = 0.75.
            a->Play();
            b->clip = step.bHigh ? high : low;
            b->Play();
            const std::vector<float> heard = Listen();
            // 0.5 amplitude × a's volume 1 and b's 0.5.
            EXPECT_NEAR(AmplitudeAt(heard, 440), (step.aHigh ? 0 : 0.5f) + (step.bHigh ? 0 : 0.25f), 0.01f);
            EXPECT_NEAR(AmplitudeAt(heard, 1000), (step.aHigh ? 0.5f : 0) + (step.bHigh ? 0.25f : 0), 0.01f);
        }
        // Voices may be created during the first round. The second repeats the same steps and has
        // to manage with those, so the idle count must come out the same.
        if (round == 0) idleAfterFirstRound = audio->device()->idleVoices();
    }
    EXPECT_LE(idleAfterFirstRound, 2);
    EXPECT_EQ(audio->device()->idleVoices(), idleAfterFirstRound) << "no voice made once each clip had its voices";
}

TEST_F(AudioOutputTest, ASourceWhoseClipEndedGivesItsVoiceBackAndPlaysAgain) {
    AudioSource* s = Source(Tone(1000, 0.5f, 0.1f), sfx, 0.5f);
    s->loop = false;
    s->Play();
    // Taken while the source holds its voice, as the baseline for the give-back and the take-back
    // below.
    const int idle = audio->device()->idleVoices();
    audio->RenderLoopback(kRate / 5);  // past the clip's end
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(audio->device()->idleVoices(), idle + 1) << "the ended sound's voice is free for any source";
    // Listen renders longer than the 0.1 s clip lasts, so the second play has to loop to fill the
    // measured block.
    s->loop = true;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(audio->device()->idleVoices(), idle) << "the voice that holds the clip is taken back";
    EXPECT_NEAR(AmplitudeAt(Listen(), 1000), 0.25f, 0.005f);
}

TEST_F(AudioOutputTest, TheNullOutputIsChosenBeforeOpenAlStarts) {
    // The fixture's loopback device has started OpenAL: too late to choose its backend.
    LogCapture log;
    // The refusal must show both in the return value and as a warning.
    EXPECT_FALSE(AudioDevice::PreferNullOutput());
    EXPECT_TRUE(log.Contains("before the first sound device", LogLevel::Warning));
}

// The app losing the focus or going to the background silences every sound, interface sounds
// too; coming back lets them play on.
TEST_F(AudioOutputTest, SoundHoldsWhileTheAppIsAway) {
    AudioSource* world = Source(Tone(440, 0.5f, 1), sfx);
    AudioSource* click = Source(Tone(1000, 0.5f, 1), ui);
    // The flag lets the click through a listener pause, so its silence below shows that losing
    // focus is a separate, stronger hold.
    click->ignoreListenerPause = true;
    world->Play();
    click->Play();
    Application::SetFocused(false);
    // The device keeps rendering while the app is away, so the test gets a full block of silence
    // to measure.
    std::vector<float> away = Listen();
    Application::SetFocused(true);
    EXPECT_LT(AmplitudeAt(away, 440), 1e-4f);
    EXPECT_LT(AmplitudeAt(away, 1000), 1e-4f);
    EXPECT_TRUE(world->isPlaying());
    std::vector<float> back = Listen();
    EXPECT_NEAR(AmplitudeAt(back, 440), 0.5f, 0.01f);
    EXPECT_NEAR(AmplitudeAt(back, 1000), 0.5f, 0.01f);
}

// Uses up the device's voices, then frees one, to check that a shortage gives one warning at its
// start and one summary at its end.
TEST(AudioVoices, RunningOutIsLoggedOncePerShortageNotOncePerSound) {
    auto device = AudioDevice::OpenLoopback(kRate, 1);
    ASSERT_NE(device, nullptr);
    LogCapture log;
    std::vector<AudioDevice::Voice> voices;
    int dropped = 0;
    // Stops after 20 refusals, the number the closing message must report; the 2000 tries bound
    // the loop on an implementation with more voices to give.
    for (int i = 0; i < 2000 && dropped < 20; ++i) {
        const AudioDevice::Voice v = device->CreateVoice();
        // CreateVoice returns 0 when no voice can be had.
        if (v) voices.push_back(v);
        else ++dropped;
    }
    if (dropped == 0) GTEST_SKIP() << "OpenAL gave 2000 voices";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    // One freed voice is enough to end the shortage: the next CreateVoice succeeds and the count
    // of dropped sounds is logged.
    device->DestroyVoice(voices.back());
    voices.pop_back();
    EXPECT_NE(device->CreateVoice(), 0u);
    EXPECT_TRUE(log.Contains("a voice is free again; 20 sounds were dropped", LogLevel::Info));
}

/*
 * Checks how mixer groups turn decibel levels into gains, how exposed parameters replace a group's
 * authored level, and how mixers are read from JSON and from content files. No sound device is
 * involved: the levels are read straight from the groups. A group's effective level is the sum of
 * its own and those of its ancestors, so most expectations are short sums. Refused input is
 * checked twice, by the return value or the unchanged state and by what LogCapture recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/SerializationContext.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(AudioMixerLevels, DecibelsAndGains) {
    // Gain is 10^(dB / 20), so -20 dB gives 0.1. The formula would give 1e-4 at -80 dB, but from
    // there down the gain is exactly 0; the -79.9 row pins the edge from above.
    const std::pair<float, float> cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {20, 10}, {-79.9f, 1.0116e-4f}, {-80, 0}, {-200, 0}};
    for (auto [db, gain] : cases) {
        // The tolerance scales with the gain, which keeps the small -79.9 dB value meaningful and
        // leaves only 1e-9 of room where silence is expected.
        EXPECT_NEAR(AudioMixer::DecibelsToGain(db), gain, gain * 1e-3 + 1e-9) << db;
        // Silence cannot be converted back to the level it came from: -200 dB and -80 dB both give
        // 0, which reads as -80 below.
        if (gain > 0) {
            EXPECT_NEAR(AudioMixer::GainToDecibels(gain), db, 1e-3) << gain;
        }
    }
    EXPECT_FLOAT_EQ(AudioMixer::GainToDecibels(0), -80);
    EXPECT_FLOAT_EQ(AudioMixer::DecibelsToGain(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(AudioMixerLevels, GroupsAddUpTowardTheMasterAndParametersOverrideFaders) {
    auto mixer = AudioMixer::Create("Main");
    auto master = mixer->master();
    auto sfx = mixer->AddGroup("Sfx", *master, -6);
    auto engineGroup = mixer->AddGroup("Engine", *sfx, -3);
    ASSERT_TRUE(sfx && engineGroup);
    // -3 for Engine, -6 for Sfx and 0 for the master.
    EXPECT_FLOAT_EQ(engineGroup->EffectiveVolumeDb(), -9);
    EXPECT_EQ(engineGroup->Path(), "Main/Master/Sfx/Engine");

    ASSERT_TRUE(mixer->ExposeParameter("volume", *master));
    float v = 1;
    ASSERT_TRUE(mixer->GetFloat("volume", v));
    EXPECT_FLOAT_EQ(v, 0) << "an unset parameter reads its group's authored level";
    const auto before = mixer->version();
    EXPECT_TRUE(mixer->SetFloat("volume", -12));
    EXPECT_GT(mixer->version(), before);
    // The parameter takes the place of the master's 0 dB: -12 - 6 - 3 = -21.
    EXPECT_FLOAT_EQ(engineGroup->EffectiveVolumeDb(), -21);
    EXPECT_NEAR(engineGroup->EffectiveGain(), std::pow(10.0f, -21.0f / 20), 1e-6);
    EXPECT_FLOAT_EQ(sfx->EffectiveVolumeDb(), -18);

    EXPECT_TRUE(mixer->SetFloat("volume", -500));
    EXPECT_FLOAT_EQ(master->volumeDb(), -80) << "clamped";
    EXPECT_FLOAT_EQ(engineGroup->EffectiveGain(), 0) << "-80 dB and below is silence";
    // Clearing brings back the authored 0 dB; the override had not overwritten it.
    EXPECT_TRUE(mixer->ClearFloat("volume"));
    EXPECT_FLOAT_EQ(engineGroup->EffectiveVolumeDb(), -9);

    LogCapture log;
    EXPECT_FALSE(mixer->SetFloat("pitch", 0));
    EXPECT_FALSE(mixer->SetFloat("volume", std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(mixer->AddGroup("Sfx", *master)) << "names are unique";
    auto other = AudioMixer::Create("Other");
    EXPECT_FALSE(mixer->AddGroup("Stray", *other->master())) << "a parent of another mixer is refused";
    EXPECT_FALSE(mixer->ExposeParameter("stray", *other->master()));
    // One entry for each of the five refused calls above: unknown parameter, infinite value,
    // duplicate group, foreign parent and foreign group.
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 5);
    EXPECT_FLOAT_EQ(master->volumeDb(), 0) << "refused values change nothing";
}

TEST(AudioMixerLevels, AGroupHandleKeepsItsMixerAlive) {
    std::shared_ptr<AudioMixerGroup> group;
    {
        auto mixer = AudioMixer::Create("Temp");
        // Once the block ends, the group handle is the test's only hold on the mixer.
        group = mixer->AddGroup("Music", *mixer->master(), -3);
    }
    EXPECT_EQ(group->mixer().name(), "Temp");
    EXPECT_FLOAT_EQ(group->EffectiveVolumeDb(), -3);
}

TEST(AudioMixerContent, BadEntriesAreNamedAndSkipped) {
    // Faults of different kinds sit among good entries, so the load has to carry on past each one.
    // Engine comes after its faulty parent Sfx to show that Sfx still exists.
    const auto doc = nlohmann::json::parse(R"({
      "groups": [{"name": "Master", "volume": -1},
                 {"name": "Sfx", "volume": "loud"},
                 {"volume": 3},
                 {"name": "Lost", "parent": "Nowhere", "volume": -2},
                 {"name": "Engine", "parent": "Sfx", "volume": -4}],
      "exposed": [{"name": "volume", "group": "Master"}, {"name": "broken", "group": "Nope"}]
    })");
    LogCapture log;
    auto mixer = AudioMixer::FromJson(doc, "mix.json");
    ASSERT_TRUE(mixer);
    EXPECT_TRUE(log.Contains("mix.json: group \"Sfx\": volume must be a number", LogLevel::Error));
    EXPECT_TRUE(log.Contains("group 2 has no name", LogLevel::Error));
    EXPECT_TRUE(log.Contains("\"Nowhere\" is not a group", LogLevel::Error));
    EXPECT_TRUE(log.Contains("broken", LogLevel::Error));
    // Master, Sfx, Lost and Engine. Only the nameless entry is left out; a bad volume or parent
    // costs a group that one value.
    EXPECT_EQ(mixer->groups().size(), 4u);
    EXPECT_EQ(mixer->FindGroup("Lost")->parent(), mixer->master().get());
    // Sfx falls back to 0 dB because "loud" was rejected: -1 + 0 - 4 = -5.
    EXPECT_FLOAT_EQ(mixer->FindGroup("Engine")->EffectiveVolumeDb(), -5);
    EXPECT_EQ(mixer->exposedParameterNames(), (std::vector<std::string>{"volume"}));

    EXPECT_FALSE(AudioMixer::FromJson(nlohmann::json::parse(R"({"groups": []})"), "empty.json"));
    EXPECT_TRUE(log.Contains("empty.json", LogLevel::Error));
}

TEST(AudioMixerContent, GroupFieldsNameAMixerFileAndAGroup) {
    Resources::ClearCache();
    std::shared_ptr<AudioMixerGroup> g;
    LoadContext ctx("settings.json");
    // The text form is the mixer's content path, a colon and the group name; saving below must
    // give the same string back.
    FieldCodec<std::shared_ptr<AudioMixerGroup>>::Load(g, "Audio/Mixers/Main:Vehicles", ctx, "audioMixer");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name(), "Vehicles");
    EXPECT_EQ(g->mixer().path(), "Audio/Mixers/Main");
    EXPECT_TRUE(g->mixer().HasParameter("volume"));
    nlohmann::json saved;
    SaveContext sctx;
    FieldCodec<std::shared_ptr<AudioMixerGroup>>::Save(g, saved, sctx);
    EXPECT_EQ(saved, "Audio/Mixers/Main:Vehicles");

    FieldCodec<std::shared_ptr<AudioMixerGroup>>::Load(g, nlohmann::json{{"mixer", "Audio/Mixers/Vehicle"}}, ctx, "x");
    EXPECT_EQ(g->name(), "Master") << "a mixer alone means its master group";

    LogCapture log;
    FieldCodec<std::shared_ptr<AudioMixerGroup>>::Load(g, "Audio/Mixers/Main:Choir", ctx, "audioMixer");
    EXPECT_TRUE(log.Contains("has no group \"Choir\"", LogLevel::Error));
    // Master is what the previous load left in g, so this shows the failed load neither cleared
    // nor replaced it.
    EXPECT_EQ(g->name(), "Master") << "a bad value leaves the field as it was";
    Resources::ClearCache();
}

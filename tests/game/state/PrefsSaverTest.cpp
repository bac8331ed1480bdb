/*
 * Checks the two places where PrefsSaver keeps values: the preference store on disk, and an
 * in-memory mirror made of the parallel lists keys and values. SetInt, SetFloat, GetInt, GetFloat
 * and HasKey work on the store, while ToList, FromList and OnAllGet work on the mirror and leave
 * the store alone. The flags and lists are static, so StateFixture resets them around each test. A
 * last test covers the key strings composed by GameConstants.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/state/GameConstants.h"
#include "game/state/PrefsSaver.h"
#include "StateFixture.h"

using engine::PreferenceStore;

class PrefsSaverTest : public StateFixture {};

TEST_F(PrefsSaverTest, WritesAreOnDiskWhenTheCallReturns) {
    EXPECT_FALSE(PrefsSaver::HasKey("TotalExp"));
    // A key that was never written returns the caller's default, here 7.
    EXPECT_EQ(PrefsSaver::GetInt("CarsBroken", 7), 7);
    PrefsSaver::SetInt("CarsBroken", 2);
    PrefsSaver::SetFloat("TotalExp", 1250.5f);
    // A second connection to the same file sees both values at once.
    PreferenceStore other(dir / "prefs.sqlite");
    EXPECT_EQ(other.GetInt("CarsBroken", -1), 2);
    EXPECT_FLOAT_EQ(other.GetFloat("TotalExp", -1), 1250.5f);
    EXPECT_TRUE(PrefsSaver::HasKey("TotalExp"));
    EXPECT_FLOAT_EQ(PrefsSaver::GetFloat("TotalExp", 0), 1250.5f);
}

TEST_F(PrefsSaverTest, EitherStorageModeFlagMakesWritesDoNothing) {
    // Known values are written with the flag off, overwritten with it on, and read back with it
    // off again. NeverWritten covers the case where a write would have created a new key.
    for (bool* flag : {&PrefsSaver::isCloud, &PrefsSaver::isLocal}) {
        PrefsSaver::SetInt("Units", 0);
        PrefsSaver::SetFloat("GForce", 9.81f);
        *flag = true;
        PrefsSaver::SetInt("Units", 1);
        PrefsSaver::SetFloat("GForce", 3.0f);
        PrefsSaver::SetInt("NeverWritten", 5);
        *flag = false;
        EXPECT_EQ(PrefsSaver::GetInt("Units", -1), 0);
        EXPECT_FLOAT_EQ(PrefsSaver::GetFloat("GForce", -1), 9.81f);
        EXPECT_FALSE(PrefsSaver::HasKey("NeverWritten"));
    }
}

TEST_F(PrefsSaverTest, MirroredCopyUpsertsAndLooksUp) {
    EXPECT_EQ(PrefsSaver::FromList("Units", "none"), "none") << "never mirrored";
    ASSERT_TRUE(PrefsSaver::keys && PrefsSaver::values) << "the lists exist after first use";
    PrefsSaver::ToList("Units", "1");
    PrefsSaver::ToList("GearBox", "0");
    PrefsSaver::ToList("Units", "0");
    // An entry's key and value share an index. The second write for Units finds index 0 and
    // replaces "1" with "0" there, so the key order stays and no third entry appears.
    EXPECT_EQ(*PrefsSaver::keys, (std::vector<std::string>{"Units", "GearBox"}));
    EXPECT_EQ(*PrefsSaver::values, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(PrefsSaver::FromList("Units", "x"), "0");
}

TEST_F(PrefsSaverTest, RemoteAnswerFillsTheCopyByPosition) {
    // A remote answer carries no key names, only values in the order of prefs, so moving an entry
    // in that list would assign values to the wrong keys.
    ASSERT_EQ(PrefsSaver::prefs.size(), 19u);
    EXPECT_EQ(PrefsSaver::prefs.front(), "FirstLaunch");
    EXPECT_EQ(PrefsSaver::prefs[2], "languageSaveFile");
    EXPECT_EQ(PrefsSaver::prefs.back(), "CurrentCar");

    PrefsSaver::OnAllGet(false, {"1", "2", "3"});
    EXPECT_EQ(PrefsSaver::FromList("FirstLaunch", "absent"), "absent") << "a failed answer changes nothing";

    // Entry 1 (SessionCount) is null: skipped, the later entries still count.
    PrefsSaver::OnAllGet(true, {"1", std::nullopt, "English", "2"});
    EXPECT_EQ(PrefsSaver::FromList("FirstLaunch", ""), "1");
    EXPECT_EQ(PrefsSaver::FromList("SessionCount", "absent"), "absent");
    EXPECT_EQ(PrefsSaver::FromList("languageSaveFile", ""), "English");
    EXPECT_EQ(PrefsSaver::FromList("ControlType", ""), "2");

    // A second answer replaces in place: no duplicate keys.
    PrefsSaver::OnAllGet(true, {"1", "5", "Russian"});
    // Three keys were mirrored before, and SessionCount is now added as the fourth. This answer
    // stops before ControlType, at index 3, which therefore keeps its earlier "2".
    EXPECT_EQ(PrefsSaver::keys->size(), 4u);
    EXPECT_EQ(PrefsSaver::FromList("SessionCount", ""), "5");
    EXPECT_EQ(PrefsSaver::FromList("languageSaveFile", ""), "Russian");
    EXPECT_EQ(PrefsSaver::FromList("ControlType", ""), "2");
    EXPECT_FALSE(PrefsSaver::HasKey("SessionCount")) << "the mirror never writes the store";
}

TEST_F(PrefsSaverTest, AnAnswerLongerThanTheKeyListKeepsItsKnownEntries) {
    // With 19 known keys this answer has 21 entries; the last two have no key to go with, so they
    // are dropped with a warning.
    std::vector<std::optional<std::string>> data(PrefsSaver::prefs.size() + 2, std::string("9"));
    engine::LogCapture log;
    PrefsSaver::OnAllGet(true, data);
    EXPECT_EQ(PrefsSaver::keys->size(), PrefsSaver::prefs.size());
    EXPECT_TRUE(log.Contains("extra ones are ignored", engine::LogLevel::Warning));
}

TEST(GameConstantsTest, ComposedKeysAppendPlainDecimals) {
    EXPECT_EQ(GameConstants::CarColorKey(0), "Car0_Color");
    // The suffix after the number ends it clearly, so car 1 and car 10 cannot share a key or a
    // prefix up to the underscore.
    EXPECT_EQ(GameConstants::CarColorKey(1), "Car1_Color");
    EXPECT_EQ(GameConstants::CarColorKey(10), "Car10_Color");
    EXPECT_NE(GameConstants::CarColorKey(1), GameConstants::CarColorKey(10));
    EXPECT_EQ(GameConstants::MissionStarsKey(12), "Mission12_Stars");
    EXPECT_EQ(GameConstants::MissionStarsKey(0), "Mission0_Stars");
    EXPECT_EQ(GameConstants::CollectableBonusKey(7), "CollectableBonus7");
    EXPECT_EQ(std::string(GameConstants::AnalyticsKey).size(), 36u);
}

/*
 * Checks language choice, text lookup and fallback in a table whose state is static and so shared
 * by all tests in the process. The fixture therefore gives each test an empty preference store in
 * a temporary directory and a known system language, then reloads the table to pick both up. Tests
 * that change the environment or the content path must call Reload again before they look anything
 * up. The first tests read the shipped texts, while the last writes a small content tree of its
 * own with deliberate gaps and errors.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "packages/localization/LocalizationTable.h"

using localization::LocalizationTable;
using engine::LogCapture;
using engine::LogLevel;

// A preference store of its own and a chosen system language.
class Localization : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "crumple-loc-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, so it needs the
        // string's own writable buffer, and the path is read from pattern only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::PreferenceStore::SetDefaultPath(dir / "prefs.sqlite");
        // "C" names no listed language, so tests begin in the first one, English. It is set before
        // Reload, which is when the system language is consulted.
        SystemLanguage("C");
        LocalizationTable::Reload();
    }
    void TearDown() override {
        LocalizationTable::Reload();
        engine::Paths::SetContentPath({});
        engine::PreferenceStore::ResetDefaultPath();
        // The error_code form keeps a failed removal from throwing out of TearDown. The store is
        // pointed away from the directory before it is deleted.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // LC_ALL and LC_MESSAGES outrank LANG, so both are cleared to let LANG alone decide. The
    // change holds for the whole process until the next call, and a loaded table sees it only
    // after Reload.
    static void SystemLanguage(const char* lang) {
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", lang, 1);
    }
    std::filesystem::path dir;
};

TEST_F(Localization, ShippedTextsInEnglishAndRussian) {
    EXPECT_EQ(LocalizationTable::Languages(), (std::vector<std::string>{"English", "Russian"}));
    EXPECT_EQ(LocalizationTable::CurrentLanguage(), "English") << "an unlisted system language falls back to the first";
    EXPECT_EQ(LocalizationTable::GetText("point"), "Point");
    EXPECT_TRUE(LocalizationTable::IsDefined("manual"));
    EXPECT_FALSE(LocalizationTable::IsDefined("Manual")) << "keys are exact";

    int changes = 0;
    const auto id = LocalizationTable::languageChanged.AddListener([&] { ++changes; });
    ASSERT_TRUE(LocalizationTable::SetLanguage("Russian"));
    EXPECT_EQ(LocalizationTable::GetText("point"), "Точка");
    EXPECT_EQ(LocalizationTable::CurrentCode(), "ru");
    EXPECT_EQ(changes, 1);
    // The listener refers to the local counter, so it must be gone before the test ends, and
    // static event state would otherwise keep it.
    LocalizationTable::languageChanged.RemoveListener(id);

    // The choice survives a restart.
    LocalizationTable::Reload();
    EXPECT_EQ(LocalizationTable::CurrentLanguage(), "Russian");
    // The saved value is the language's name, not its code "ru".
    EXPECT_EQ(engine::PreferenceStore::Default().GetString(LocalizationTable::kSaveKey), "Russian");
}

TEST_F(Localization, SwitchingWrapsRoundTheList) {
    // With two languages a second step forward returns to the first, and a step back from the
    // first lands on the last.
    LocalizationTable::NextLanguage();
    EXPECT_EQ(LocalizationTable::CurrentLanguage(), "Russian");
    LocalizationTable::NextLanguage();
    EXPECT_EQ(LocalizationTable::CurrentLanguage(), "English");
    LocalizationTable::PreviousLanguage();
    EXPECT_EQ(LocalizationTable::CurrentLanguage(), "Russian");
    LogCapture log;
    EXPECT_FALSE(LocalizationTable::SetLanguage("Klingon"));
    EXPECT_EQ(LocalizationTable::CurrentLanguage(), "Russian");
    EXPECT_TRUE(log.Contains("Klingon", LogLevel::Warning));
}

TEST_F(Localization, FirstRunTakesTheSystemLanguage) {
    // The store is empty here, so no saved choice stands in the way. The region and encoding after
    // "ru" must not stop the match.
    SystemLanguage("ru_RU.UTF-8");
    LocalizationTable::Reload();
    EXPECT_EQ(LocalizationTable::CurrentLanguage(), "Russian");
}

TEST_F(Localization, GapsFallBackAndUnknownKeysReadAsThemselves) {
    const auto content = dir / "content";
    std::filesystem::create_directories(content / "Localization");
    // Each stream is a temporary, closed at the end of its statement, so the files are complete on
    // disk before Reload reads them. The third entry has no file and must be dropped without
    // losing the two before it.
    std::ofstream(content / "Localization/Languages.json")
        << R"({"languages": [{"name": "English", "code": "en", "file": "Localization/En"},
                             {"name": "German", "code": "de", "file": "Localization/De"},
                             {"name": "Broken"}]})";
    // "odd" holds a number instead of a string: that one key is refused and the rest of the file
    // still loads. "back" is left out of the German file to make the gap.
    std::ofstream(content / "Localization/En.json") << R"({"words": {"go": "GO!", "back": "Back", "odd": 5}})";
    std::ofstream(content / "Localization/De.json") << R"({"words": {"go": "LOS!"}})";
    engine::Paths::SetContentPath(content);
    LogCapture log;
    LocalizationTable::Reload();
    EXPECT_EQ(LocalizationTable::Languages().size(), 2u);
    EXPECT_TRUE(log.Contains("a language needs a name and a file", LogLevel::Error));
    EXPECT_FALSE(LocalizationTable::IsDefined("odd"));
    EXPECT_TRUE(log.Contains("\"odd\" is not a text", LogLevel::Error));

    ASSERT_TRUE(LocalizationTable::SetLanguage("German"));
    EXPECT_EQ(LocalizationTable::GetText("go"), "LOS!");
    EXPECT_EQ(LocalizationTable::GetText("back"), "Back") << "a gap shows the first language";
    EXPECT_TRUE(log.Contains("German has no text for \"back\"", LogLevel::Warning));
    // The gap warning for "back" is already in the log; clearing it lets the count below cover
    // only the two lookups of the unknown key.
    log.Clear();
    EXPECT_EQ(LocalizationTable::GetText("nonsense"), "nonsense");
    EXPECT_EQ(LocalizationTable::GetText("nonsense"), "nonsense");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "warned once per key";
}

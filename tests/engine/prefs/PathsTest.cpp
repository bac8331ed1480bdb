/*
 * Checks how the data and content folders are chosen when an explicit path, environment variables
 * and a fallback compete, and that the data folder is created when asked for. Both inputs are
 * process-wide state, so the fixture clears the variables before each test, then empties the
 * explicit paths and restores the variables afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Paths;
namespace fs = std::filesystem;

namespace {

// Sets or clears environment variables for one test and puts the old values back afterwards.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVars) {
            const char* value = std::getenv(name);
            // nullopt marks a variable that was not set at all, as opposed to one set to "".
            // TearDown finds each entry by its index in kVars, so the order must match.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        // An empty path withdraws the explicit choice, so the environment decides again.
        Paths::SetPersistentDataPath({});
        Paths::SetContentPath({});
        for (size_t i = 0; i < std::size(kVars); ++i) {
            if (saved_[i]) setenv(kVars[i], saved_[i]->c_str(), 1);
            else unsetenv(kVars[i]);
        }
    }
    static void Set(const char* name, const std::string& value) {
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
    }

    static constexpr const char* kVars[] = {"CRUMPLE_DATA_DIR", "XDG_DATA_HOME", "HOME", "CRUMPLE_CONTENT_DIR"};
    std::vector<std::optional<std::string>> saved_;
    TempDir dir_;
};

struct DataCase {
    const char* what;
    std::string option, dataEnv, xdg, home; // relative to the temp folder; "" = unset
    std::string expected;
};

TEST_F(PathsTest, DataFolderPrecedenceAndCreation) {
    const std::string root = dir_.Path().string() + "/";
    const std::vector<DataCase> cases = {
        {"command line beats all", "opt", "env", root + "xdg", "home", "opt"},
        {"environment beats XDG", "", "env", root + "xdg", "home", "env"},
        {"XDG beats home", "", "", root + "xdg", "home", "xdg/crumple"},
        {"home last", "", "", "", "home", "home/.local/share/crumple"},
        {"relative XDG is ignored", "", "", "relative/xdg", "home", "home/.local/share/crumple"},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.what);
        Paths::SetPersistentDataPath(c.option.empty() ? fs::path() : dir_ / c.option);
        Set("CRUMPLE_DATA_DIR", c.dataEnv.empty() ? "" : root + c.dataEnv);
        // Passed as it stands, unlike its neighbours: the root is already in the table where
        // wanted, and "relative/xdg" has to stay relative to be ignored.
        Set("XDG_DATA_HOME", c.xdg);
        Set("HOME", c.home.empty() ? "" : root + c.home);
        fs::path got = Paths::PersistentDataPath();
        EXPECT_EQ(got, dir_ / c.expected);
        EXPECT_TRUE(fs::is_directory(got));
    }
}

TEST_F(PathsTest, DataFolderThatCannotBeCreatedIsLoggedOnce) {
    // A regular file sits where a parent folder would be needed, so creating the data folder fails
    // whatever the user's rights.
    std::ofstream(dir_ / "file") << "x";
    Paths::SetPersistentDataPath(dir_ / "file" / "data");
    LogCapture log;
    EXPECT_EQ(Paths::PersistentDataPath(), dir_ / "file" / "data");
    EXPECT_EQ(Paths::PersistentDataPath(), dir_ / "file" / "data");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("cannot create the data folder", LogLevel::Error));
}

TEST_F(PathsTest, ContentFolderPrecedence) {
    // With neither a variable nor an explicit path, the folder compiled in through the macro is
    // used.
    EXPECT_EQ(Paths::ContentPath(), fs::path(CRUMPLE_CONTENT_DIR));
    setenv("CRUMPLE_CONTENT_DIR", (dir_ / "env").c_str(), 1);
    EXPECT_EQ(Paths::ContentPath(), dir_ / "env");
    Paths::SetContentPath(dir_ / "opt");
    EXPECT_EQ(Paths::ContentPath(), dir_ / "opt");
    Paths::SetContentPath({});
    EXPECT_EQ(Paths::ContentPath(), dir_ / "env");
}

} // namespace

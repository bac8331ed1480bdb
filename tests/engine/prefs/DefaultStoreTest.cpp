/*
 * Checks the process-wide default store: where its file goes, that a new path reopens the same
 * object, and that each file keeps its own values. SetUp steers the data folder into a temp folder
 * through the environment, so the path is reset before the store is first asked for.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TempDir.h"
#include "engine/platform/Paths.h"
#include "engine/prefs/PreferenceStore.h"

using engine::Paths;
using engine::PreferenceStore;

namespace {

class DefaultStoreTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("CRUMPLE_DATA_DIR", dataDir_.Path().c_str(), 1); }
    void TearDown() override {
        PreferenceStore::ResetDefaultPath();
        unsetenv("CRUMPLE_DATA_DIR");
    }
    TempDir dataDir_;
    TempDir other_;
};

TEST_F(DefaultStoreTest, LivesInTheDataFolderAndCanBePointedElsewhere) {
    PreferenceStore::ResetDefaultPath();
    PreferenceStore& store = PreferenceStore::Default();
    store.SetInt("SessionCount", 1);
    EXPECT_EQ(store.Path(), dataDir_ / "prefs.sqlite");
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDir_ / "prefs.sqlite"));

    PreferenceStore::SetDefaultPath(other_ / "sub" / "test.sqlite");
    // The same object, reopened on the other file.
    EXPECT_EQ(&PreferenceStore::Default(), &store);
    // The key was written to the first file, so its absence shows that the values changed along
    // with the path.
    EXPECT_FALSE(store.HasKey("SessionCount"));
    store.SetInt("SessionCount", 9);
    EXPECT_EQ(store.Path(), other_ / "sub" / "test.sqlite");

    PreferenceStore::ResetDefaultPath();
    EXPECT_EQ(PreferenceStore::Default().GetInt("SessionCount"), 1);
    PreferenceStore fromFile(other_ / "sub" / "test.sqlite");
    EXPECT_EQ(fromFile.GetInt("SessionCount"), 9);
}

} // namespace

/*
 * Checks a key-value store kept in an SQLite file: exact values of three kinds, overwriting,
 * deleting, reads of the wrong kind, and recovery from files that are damaged, foreign or
 * read-only. Most tests write through one store, close it by leaving a scope, and read through a
 * second one on the same file, so the values must have come from disk. A file that cannot be used
 * is renamed with a prefs.sqlite.broken- prefix and a fresh one takes its place; where nothing can
 * be written, the store works in memory. Where opening itself logs, the LogCapture must exist
 * before the store.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <variant>
#include <vector>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder and one file name in it that several stores can open in turn.
// File() only builds the path; the file appears when a store or a helper writes it.
class PreferenceStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return dir_ / "prefs.sqlite"; }

    // Moved-aside store files in the folder (their moved-aside logs not counted).
    std::vector<fs::path> BrokenCopies() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_.Path())) {
            std::string name = entry.path().filename().string();
            // The length check comes first because size() - 4 would wrap around for a shorter
            // name, and compare would then throw.
            bool isLog = name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0;
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            if (name.rfind("prefs.sqlite.broken-", 0) == 0 && !isLog) found.push_back(entry.path());
        }
        return found;
    }

    static std::string ReadBytes(const fs::path& path) {
        // Binary mode keeps the bytes exact for the before and after comparisons. A missing file
        // reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void WriteBytes(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    TempDir dir_;
};

TEST_F(PreferenceStoreTest, AbsentKeyIsDistinctFromEveryValueAndReadsTheDefault) {
    PreferenceStore store(File());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_FALSE(store.HasKey("Units"));
    EXPECT_EQ(store.KindOf("Units"), std::nullopt);
    // An absent key without a given default reads as 0, just like a stored 0; only HasKey or
    // KindOf tells them apart.
    EXPECT_EQ(store.GetInt("Units"), 0);
    EXPECT_EQ(store.GetInt("GearBox", 1), 1);
    EXPECT_EQ(store.GetFloat("GForce", 9.81f), 9.81f);
    EXPECT_EQ(store.GetString("Name", "none"), "none");

    // Zero and the empty string are values, not absence.
    store.SetInt("Units", 0);
    store.SetString("Name", "");
    EXPECT_TRUE(store.HasKey("Units"));
    EXPECT_TRUE(store.HasKey("Name"));
    EXPECT_EQ(store.GetInt("Units", 5), 0);
    EXPECT_EQ(store.GetString("Name", "none"), "");
    // Keys differ by every character: composed keys never collide.
    store.SetInt("Car1_Color", 3);
    store.SetInt("Car10_Color", 7);
    EXPECT_EQ(store.GetInt("Car1_Color"), 3);
    EXPECT_EQ(store.GetInt("Car10_Color"), 7);
    // Case counts as well: Car1_Color was stored, car1_color was not.
    EXPECT_FALSE(store.HasKey("car1_color"));
}

// One stored value of a kind, checked bit for bit (so NaN and -0 count).
using Stored = std::variant<int, float, std::string>;
// The type held by the variant picks both the setter and the expected kind: 2 is stored as an int,
// 0.75f as a float.
struct RoundTrip {
    std::string key;
    Stored value;
};

// The defaults passed to the getters occur in none of the cases, so a fallback cannot pass for a
// stored value. A failed ASSERT leaves only this helper, and the caller's loop goes on with the
// next key.
void ExpectHolds(PreferenceStore& store, const RoundTrip& c) {
    SCOPED_TRACE("key '" + c.key + "'");
    ASSERT_TRUE(store.HasKey(c.key));
    if (const int* i = std::get_if<int>(&c.value)) {
        EXPECT_EQ(store.KindOf(c.key), PreferenceStore::Kind::Int);
        EXPECT_EQ(store.GetInt(c.key, 12345), *i);
    } else if (const float* f = std::get_if<float>(&c.value)) {
        EXPECT_EQ(store.KindOf(c.key), PreferenceStore::Kind::Float);
        float got = store.GetFloat(c.key, 12345.0f);
        // Bytes are compared because == would fail for NaN against itself and would accept 0.0f
        // for -0.0f.
        EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << "stored " << *f << ", read " << got;
    } else {
        EXPECT_EQ(store.KindOf(c.key), PreferenceStore::Kind::String);
        EXPECT_EQ(store.GetString(c.key, "default"), std::get<std::string>(c.value));
    }
}

TEST_F(PreferenceStoreTest, EveryKindKeepsItsExactValueAcrossReopen) {
    // The "nul" case states its length of 3, since the constructor would otherwise stop after the
    // 'a'. The empty key and the one containing SQL check that keys are handled as plain data.
    const std::vector<RoundTrip> cases = {
        {"Units", 1},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"negative", -1},
        {"ScaleRes", 0.75f},
        {"GForce", 9.81f},
        {"negzero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", FLT_MAX},
        {"inf", std::numeric_limits<float>::infinity()},
        {"-inf", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"text", std::string("hello")},
        {"unicode", std::string("gr\xC3\xBC\xC3\x9F dich \xE2\x9C\x93")},
        {"nul", std::string("a\0b", 3)},
        {"long", std::string(100000, 'x')},
        {"", std::string("empty key")},
        {"key with spaces", 2},
        {"'); DROP TABLE prefs; --", std::string("quotes ' \" are data")},
    };
    {
        PreferenceStore store(File());
        for (const auto& c : cases) {
            std::visit([&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The branch is chosen at compile time, as an ordinary if would need every setter
                // call to compile for each type.
                if constexpr (std::is_same_v<T, int>) store.SetInt(c.key, v);
                else if constexpr (std::is_same_v<T, float>) store.SetFloat(c.key, v);
                else store.SetString(c.key, v);
            }, c.value);
        }
        // Checked once before closing, so a failure here points at the open store and one further
        // down at the file.
        for (const auto& c : cases) ExpectHolds(store, c);
    }
    LogCapture log;
    PreferenceStore reopened(File());
    for (const auto& c : cases) ExpectHolds(reopened, c);
    // None of the extreme values may be taken for a bad row when the file is loaded.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(PreferenceStoreTest, OverwritingWithAnotherKindReplacesTheValue) {
    {
        PreferenceStore store(File());
        store.SetInt("k", 5);
        store.SetFloat("k", 2.5f);
        EXPECT_EQ(store.KindOf("k"), PreferenceStore::Kind::Float);
        store.SetString("k", "five");
        store.SetInt("other", 1);
        store.SetInt("other", 2);
    }
    PreferenceStore store(File());
    // The key went from int to float to string, and only the last kind and value may remain in the
    // file.
    EXPECT_EQ(store.KindOf("k"), PreferenceStore::Kind::String);
    EXPECT_EQ(store.GetString("k"), "five");
    EXPECT_EQ(store.GetInt("other"), 2);
}

TEST_F(PreferenceStoreTest, ReadingAnotherKindGivesTheDefaultAndWarnsOncePerKey) {
    PreferenceStore store(File());
    store.SetFloat("TotalExp", 12.5f);
    store.SetInt("CurrentCar", 3);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.GetInt("TotalExp", -1), -1);
        EXPECT_EQ(store.GetString("TotalExp", "d"), "d");
        EXPECT_EQ(store.GetFloat("CurrentCar", 0.5f), 0.5f);
    }
    // Nine wrong reads touch two keys, so two warnings are expected. TotalExp is misread both as
    // an int and as a string, but only the first misread, the int one, is logged.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("'TotalExp' holds a float, read as an int", LogLevel::Warning));
    // The value itself is untouched by the wrong reads.
    EXPECT_EQ(store.GetFloat("TotalExp"), 12.5f);
    EXPECT_EQ(store.GetInt("CurrentCar"), 3);
}

TEST_F(PreferenceStoreTest, DeletesAreDurable) {
    {
        PreferenceStore store(File());
        store.SetInt("a", 1);
        store.SetFloat("b", 2.0f);
        store.SetString("c", "3");
        store.DeleteKey("b");
        // Deleting an absent key is allowed and leaves the other keys alone.
        store.DeleteKey("never there");
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetFloat("b", 7.0f), 7.0f);
    }
    {
        PreferenceStore store(File());
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.HasKey("c"));
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        // Written after the wipe, so it must outlive it: the reopened store below finds this key
        // and none of the earlier ones.
        store.SetInt("after", 4);
        store.Save();
    }
    PreferenceStore store(File());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 4);
}

// A store file spanning several pages, as the store itself writes it.
void WriteBigStore(const fs::path& file) {
    // 200 values of 200 characters come to at least 40,000 bytes, far more than the 6000 that the
    // Truncated case leaves. The store closes on return, so callers may then change the file
    // directly.
    PreferenceStore store(file);
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
}

// A real SQLite file made by someone else.
void WriteForeignDatabase(const fs::path& file, const char* sql) {
    // Uses SQLite directly to plant a schema that the store would not write itself. A failed
    // ASSERT returns from this helper only, not from the test that called it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The function pointer accepts only lambdas that capture nothing. The name becomes part of the
// test's name, so it must consist of letters, digits or underscores.
struct DamageCase {
    const char* name;
    void (*make)(const fs::path& file);
};

// The base already derives from testing::Test, so WithParamInterface is enough to add the
// parameter while File and BrokenCopies stay available.
class DamagedStoreTest : public PreferenceStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideWithItsContentAndAFreshStoreWorks) {
    GetParam().make(File());
    const bool wasDirectory = fs::is_directory(File());
    // The bytes of the file and its log must be read before a store opens them, because opening
    // moves both away. A directory has no bytes of its own and is checked through keep.txt
    // instead.
    const std::string before = wasDirectory ? std::string() : ReadBytes(File());
    const fs::path walFile = File().string() + "-wal";
    const std::string logBefore = fs::exists(walFile) ? ReadBytes(walFile) : std::string();
    {
        LogCapture log;
        PreferenceStore store(File());
        EXPECT_TRUE(log.Contains("moved it aside", LogLevel::Error));
        EXPECT_TRUE(store.IsPersistent());
        // The Truncated case writes key1 and the foreign databases use x; neither may show up in
        // the fresh store.
        EXPECT_FALSE(store.HasKey("key1"));
        EXPECT_FALSE(store.HasKey("x"));
        store.SetInt("fresh", 42);
    }
    std::vector<fs::path> broken = BrokenCopies();
    ASSERT_EQ(broken.size(), 1u);
    if (wasDirectory) {
        EXPECT_TRUE(fs::is_regular_file(broken[0] / "keep.txt"));
    } else {
        // Comparing inside EXPECT_TRUE keeps thousands of raw bytes out of the failure message.
        EXPECT_TRUE(ReadBytes(broken[0]) == before) << "the broken copy differs from the damaged file";
    }
    // A write-ahead log SQLite left in place belongs to the damaged file and goes with it.
    if (!logBefore.empty()) {
        // SQLite looks for a log under the database's full name plus "-wal", so the log has to
        // take the copy's new name to stay paired with it.
        EXPECT_EQ(ReadBytes(broken[0].string() + "-wal"), logBefore);
    }

    LogCapture log;
    PreferenceStore reopened(File());
    EXPECT_EQ(reopened.GetInt("fresh"), 42);
    // The second opening must find nothing left to repair.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"Garbage",
                   [](const fs::path& file) {
                       // The stream is a temporary, so it is flushed and closed at the end of the
                       // statement, before the store opens the file.
                       std::ofstream(file, std::ios::binary) << std::string(5000, '\x5a') << "not a database";
                   }},
        DamageCase{"Directory",
                   [](const fs::path& file) {
                       fs::create_directory(file);
                       std::ofstream(file / "keep.txt") << "kept";
                       // Planted by hand so that at least this case checks that a log is moved
                       // along.
                       std::ofstream(file.string() + "-wal", std::ios::binary) << "log of the old file";
                   }},
        DamageCase{"Truncated",
                   [](const fs::path& file) {
                       WriteBigStore(file);
                       ASSERT_GT(fs::file_size(file), 20000u);
                       // A leftover log could still hold the pages cut off below, and SQLite could
                       // then read them from there.
                       ASSERT_FALSE(fs::exists(file.string() + "-wal")) << "closing should fold the log in";
                       // SQLite page sizes are powers of two from 512 up, and 6000 is a multiple
                       // of none of them, so the cut falls inside a page.
                       fs::resize_file(file, 6000);
                   }},
        DamageCase{"ForeignTable",
                   [](const fs::path& file) {
                       // The table has the expected name but other columns, so checking the name
                       // alone would not reveal it.
                       WriteForeignDatabase(file, "CREATE TABLE prefs (name TEXT, data BLOB);"
                                                  "INSERT INTO prefs VALUES ('x', 'y');");
                   }},
        DamageCase{"ForeignView",
                   [](const fs::path& file) {
                       // The view offers key, kind and value columns, so reading from it would
                       // work; it is writing that SQLite refuses.
                       WriteForeignDatabase(file, "CREATE VIEW prefs AS SELECT 'x' AS key, 0 AS kind, 1 AS value;");
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& p) { return std::string(p.param.name); });

TEST_F(PreferenceStoreTest, SecondDamageGetsItsOwnBrokenCopy) {
    for (int round = 0; round < 2; ++round) {
        // The second round overwrites the working file left by the first, whose store was closed
        // at the end of the loop body.
        WriteBytes(File(), "garbage round " + std::to_string(round) + std::string(4096, '#'));
        PreferenceStore store(File());
        EXPECT_TRUE(store.IsPersistent());
    }
    std::vector<fs::path> broken = BrokenCopies();
    // Two copies must remain although the rounds follow each other at once, so the second may not
    // reuse the first one's name.
    ASSERT_EQ(broken.size(), 2u);
    std::string a = ReadBytes(broken[0]), b = ReadBytes(broken[1]);
    EXPECT_NE(a, b);
    // A directory listing has no fixed order, so the copies are checked for being different and
    // for their common prefix, not for which round they came from.
    EXPECT_TRUE(a.rfind("garbage round ", 0) == 0 && b.rfind("garbage round ", 0) == 0);
}

TEST_F(PreferenceStoreTest, WithoutAnyUsableFileItKeepsWorkingInMemory) {
    // The store's folder would have to be inside a regular file: nothing can be created there.
    WriteBytes(dir_ / "plainfile", "x");
    LogCapture log;
    PreferenceStore store(dir_ / "plainfile" / "prefs.sqlite");
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(log.Contains("kept in memory only", LogLevel::Error));
    store.SetInt("Units", 1);
    store.SetString("Name", "n");
    EXPECT_EQ(store.GetInt("Units"), 1);
    EXPECT_EQ(store.GetString("Name"), "n");
    store.DeleteKey("Units");
    EXPECT_FALSE(store.HasKey("Units"));
    EXPECT_EQ(ReadBytes(dir_ / "plainfile"), "x");
    // The one error comes from opening; the writes and the delete in memory add none.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(PreferenceStoreTest, RowsThatDoNotMatchTheirKindAreSkippedWithAWarning) {
    {
        PreferenceStore store(File());
        store.SetInt("good", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    // The columns are key, kind and value. 'abc' is text under the int kind 0, 5000000000 exceeds
    // INT_MAX (2147483647), kind 9 does not exist, and x'00ff' is a blob where kind 2 wants text.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES ('textAsInt', 0, 'abc'), ('bigInt', 0, 5000000000), "
                           "('unknownKind', 9, 1), ('blobString', 2, x'00ff')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    LogCapture log;
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("good"), 1);
    for (const char* key : {"textAsInt", "bigInt", "unknownKind", "blobString"}) {
        EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_TRUE(log.Contains(std::string("ignoring key '") + key + "'", LogLevel::Warning)) << key;
    }
    // Writing such a key again replaces the bad row.
    store.SetInt("bigInt", 5);
    // Opened while the first store is still alive, so the new value must have reached the file
    // without waiting for a close.
    PreferenceStore again(File());
    EXPECT_EQ(again.GetInt("bigInt"), 5);
}

} // namespace

TEST_F(PreferenceStoreTest, AStoreInAFolderThatCannotBeWrittenStillGivesTheSavedValues) {
    {
        PreferenceStore store(File());
        store.SetInt("Units", 1);
        store.SetString("Name", "saved");
    }
    // The folder is locked as well as the file, because SQLite creates its journal or log beside
    // the database.
    fs::permissions(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(File(), fs::perms::owner_read);
    const bool writable = ::access(dir_.Path().c_str(), W_OK) == 0;
    if (writable) {  // root writes anywhere: nothing to show here
        fs::permissions(dir_.Path(), fs::perms::owner_all);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    {
        LogCapture log;
        PreferenceStore store(File());
        EXPECT_FALSE(store.IsPersistent());
        // This block uses EXPECT only: an ASSERT would return from the test before the permissions
        // are restored below.
        EXPECT_TRUE(log.Contains("read from it but kept in memory only", LogLevel::Error));
        EXPECT_EQ(store.GetInt("Units"), 1);
        EXPECT_EQ(store.GetString("Name"), "saved");
    }
    // Without write permission on the folder, TempDir could not remove the file inside it.
    fs::permissions(dir_.Path(), fs::perms::owner_all);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PreferenceStoreTest, ADanglingLinkIsMovedAsideAndNothingIsCreatedWhereItPoints) {
    TempDir elsewhere;
    const fs::path target = elsewhere.Path() / "outside.sqlite";
    // Opening this path for creation would follow the link and make the target file.
    fs::create_symlink(target, File());
    LogCapture log;
    {
        PreferenceStore store(File());
        EXPECT_TRUE(store.IsPersistent());
        store.SetInt("Units", 2);
    }
    // symlink_status looks at the path itself without following links, which also lets the next
    // checks tell a link from a real file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "nothing may be written outside the data folder";
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(File())));
    EXPECT_TRUE(log.Contains("a link to a file that does not exist", LogLevel::Error));
    ASSERT_EQ(BrokenCopies().size(), 1u);
    // The link itself was renamed, still pointing at the absent target.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(BrokenCopies()[0])));
    PreferenceStore again(File());
    EXPECT_EQ(again.GetInt("Units"), 2);
}

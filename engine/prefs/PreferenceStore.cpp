#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Kind numbers as stored in the file's `kind` column; never renumber them.
constexpr int kStoredInt = 0;
constexpr int kStoredFloat = 1;
constexpr int kStoredString = 2;

fs::path g_defaultFileOverride;

template <typename T> constexpr PreferenceStore::Kind KindFor() {
    if constexpr (std::is_same_v<T, int>) return PreferenceStore::Kind::Int;
    else if constexpr (std::is_same_v<T, float>) return PreferenceStore::Kind::Float;
    else return PreferenceStore::Kind::String;
}

const char* KindName(PreferenceStore::Kind kind) {
    switch (kind) {
    case PreferenceStore::Kind::Int: return "an int";
    case PreferenceStore::Kind::Float: return "a float";
    case PreferenceStore::Kind::String: return "a string";
    }
    return "?";
}

// How opening a file went: usable, damaged (move it aside and start afresh), or failed for a
// reason a fresh file would not cure (missing folder, disk full, locked by another process).
enum class OpenOutcome { Ok, Damaged, Failed };

struct Opened {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string error; // why, when not Ok
};

OpenOutcome Classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_CANTOPEN: return OpenOutcome::Damaged;
    default: return OpenOutcome::Failed;
    }
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// "<file>.broken-YYYYMMDD-HHMMSS", with a counter when that name is taken already.
fs::path BrokenName(const fs::path& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path candidate = WithSuffix(path, std::string(".broken-") + stamp);
    for (int n = 2; Exists(candidate); ++n) {
        candidate = WithSuffix(path, std::string(".broken-") + stamp + "-" + std::to_string(n));
    }
    return candidate;
}

} // namespace

// The open SQLite connection and its prepared statements.
struct PreferenceStore::Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        // The last connection to close folds the write-ahead log back into the file.
        sqlite3_close(db);
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs a statement to completion, ignoring any rows it yields.
    int Exec(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Runs a prepared write and leaves the statement ready for the next one.
    int Run(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

namespace {

using Cache = std::unordered_map<std::string, std::variant<int, float, std::string>>;

std::string Text(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// Reads every row into the cache. Rows whose value does not fit their kind (edited by hand)
// are skipped with a warning; they stay in the file until that key is written again.
int LoadAll(sqlite3* db, const fs::path& path, Cache& cache) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = Text(stmt, 0);
        int kind = sqlite3_column_int(stmt, 1);
        int type = sqlite3_column_type(stmt, 2);
        if (kind == kStoredInt && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v >= INT_MIN && v <= INT_MAX) {
                cache.insert_or_assign(key, static_cast<int>(v));
                continue;
            }
        } else if (kind == kStoredFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            double v = sqlite3_column_double(stmt, 2);
            if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) {
                cache.insert_or_assign(key, static_cast<float>(v));
                continue;
            }
        } else if (kind == kStoredFloat && type == SQLITE_NULL) {
            // SQLite turns NaN into NULL, so a float row without a value was a NaN.
            cache.insert_or_assign(key, std::numeric_limits<float>::quiet_NaN());
            continue;
        } else if (kind == kStoredString && type == SQLITE_TEXT) {
            cache.insert_or_assign(key, Text(stmt, 2));
            continue;
        }
        Log::Warning("PreferenceStore: ignoring key '", key, "' in ", path.string(),
                     ": its stored value does not match its kind");
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

PreferenceStore& PreferenceStore::Default() {
    static PreferenceStore store{DeferredTag{}};
    return store;
}

void PreferenceStore::SetDefaultPath(const std::filesystem::path& file) {
    g_defaultFileOverride = file;
    Default().Close();
}

void PreferenceStore::ResetDefaultPath() {
    SetDefaultPath({});
}

PreferenceStore::PreferenceStore(DeferredTag) : deferred_(true) {}

PreferenceStore::PreferenceStore(const std::filesystem::path& file) : path_(file) {
    Open();
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::EnsureOpen() {
    if (!opened_) Open();
}

void PreferenceStore::Close() {
    db_.reset();
    cache_.clear();
    kindWarned_.clear();
    opened_ = false;
}

void PreferenceStore::Open() {
    assert(!opened_);
    opened_ = true;
    cache_.clear();
    kindWarned_.clear();
    if (deferred_) {
        path_ = g_defaultFileOverride.empty() ? Paths::PersistentDataPath() / "prefs.sqlite" : g_defaultFileOverride;
    }

    // One attempt: connect, check the file, load its rows, then set up the journal and statements.
    auto attempt = [this]() -> Opened {
        std::error_code ec;
        fs::file_status status = fs::status(path_, ec);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            return {OpenOutcome::Damaged, "it is not a regular file"};
        }
        // SQLite would create the missing target, wherever the link points.
        if (fs::is_symlink(fs::symlink_status(path_, ec)) && !fs::exists(status)) {
            return {OpenOutcome::Damaged, "it is a link to a file that does not exist"};
        }
        if (path_.has_parent_path()) {
            fs::create_directories(path_.parent_path(), ec);
            if (ec) return {OpenOutcome::Failed, "cannot create its folder: " + ec.message()};
        }
        bool existed = Exists(path_);

        auto db = std::make_unique<Database>();
        int rc = sqlite3_open_v2(path_.c_str(), &db->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                                     SQLITE_OPEN_EXRESCODE,
                                 nullptr);
        auto fail = [&](int code) -> Opened {
            OpenOutcome outcome = Classify(code);
            // A file that is not there cannot be moved aside: the folder is the trouble.
            if (outcome == OpenOutcome::Damaged && !existed && (code & 0xff) == SQLITE_CANTOPEN) {
                outcome = OpenOutcome::Failed;
            }
            return {outcome, db->Error()};
        };
        if (rc != SQLITE_OK) return fail(rc);
        if (sqlite3_db_readonly(db->db, "main") == 1) return {OpenOutcome::Failed, "the file is read-only"};
        sqlite3_busy_timeout(db->db, 2000);

        // Everything is checked and read before the first change, so a file that turns out not
        // to be ours is moved aside exactly as it was found.
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db->db, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check);
        std::string verdict = rc == SQLITE_ROW ? Text(check, 0) : std::string();
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return fail(rc);
        if (verdict != "ok") return {OpenOutcome::Damaged, "integrity check failed: " + verdict};

        sqlite3_stmt* find = nullptr;
        rc = sqlite3_prepare_v2(db->db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", -1, &find, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(find);
        std::string type = rc == SQLITE_ROW ? Text(find, 0) : std::string();
        sqlite3_finalize(find);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
        if (rc == SQLITE_ROW && type != "table") {
            return {OpenOutcome::Damaged, "it holds a foreign schema: prefs is a " + type};
        }
        if (rc == SQLITE_ROW) {
            rc = LoadAll(db->db, path_, cache_);
            // A plain SQL error means a table of the same name but another shape: not ours.
            if ((rc & 0xff) == SQLITE_ERROR) return {OpenOutcome::Damaged, "it holds a foreign schema: " + db->Error()};
            if (rc != SQLITE_OK) return fail(rc);
        }

        // Write-ahead log with a full sync: each commit appends to the log and fsyncs it before
        // returning (one sync per write), and readers never wait for a writer.
        if ((rc = db->Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
        if ((rc = db->Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
        // The value column has no type, so each value keeps the storage class it was bound with.
        rc = db->Exec("CREATE TABLE IF NOT EXISTS prefs ("
                      "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
        if ((rc & 0xff) == SQLITE_ERROR) return {OpenOutcome::Damaged, "it holds a foreign schema: " + db->Error()};
        if (rc != SQLITE_OK) return fail(rc);

        const struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&db->upsert, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
            {&db->remove, "DELETE FROM prefs WHERE key = ?1"},
            {&db->removeAll, "DELETE FROM prefs"},
        };
        for (const auto& s : statements) {
            rc = sqlite3_prepare_v3(db->db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if ((rc & 0xff) == SQLITE_ERROR) return {OpenOutcome::Damaged, "it holds a foreign schema: " + db->Error()};
            if (rc != SQLITE_OK) return fail(rc);
        }
        db_ = std::move(db);
        return {};
    };

    Opened first = attempt();
    if (first.outcome == OpenOutcome::Ok) return;
    cache_.clear();

    Opened second = first;
    if (first.outcome == OpenOutcome::Damaged) {
        fs::path broken = BrokenName(path_);
        std::error_code ec;
        fs::rename(path_, broken, ec);
        if (ec) {
            second = {OpenOutcome::Failed, first.error + "; moving it aside failed: " + ec.message()};
        } else {
            // The journal files belong to the damaged file: keep the log with it, drop the index.
            for (const char* suffix : {"-wal", "-journal"}) {
                if (Exists(WithSuffix(path_, suffix))) {
                    fs::rename(WithSuffix(path_, suffix), WithSuffix(broken, suffix), ec);
                }
            }
            fs::remove(WithSuffix(path_, "-shm"), ec);
            Log::Error("PreferenceStore: ", path_.string(), " is damaged or unreadable (", first.error,
                       "); moved it aside to ", broken.string(), " and started a fresh store");
            second = attempt();
            if (second.outcome == OpenOutcome::Ok) return;
            cache_.clear();
        }
    }
    // A store that cannot be written (a read-only folder, say) may still be read: the player
    // keeps the saved values for this session rather than seeing defaults.
    const bool readBack = ReadOnly();
    Log::Error("PreferenceStore: cannot open ", path_.string(), " (", second.error, "); preferences are ",
               readBack ? "read from it but " : "", "kept in memory only and will be lost at exit");
}

bool PreferenceStore::ReadOnly() {
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec)) return false;
    // Immutable: no journal or lock files are created beside it, and the file is never changed.
    std::string uri = "file:";
    for (char ch : path_.string()) {
        if (ch == '%' || ch == '?' || ch == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(ch));
            uri += buf;
        } else uri += ch;
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = LoadAll(db, path_, cache_);
    sqlite3_close(db);
    if (rc != SQLITE_OK) cache_.clear();
    return rc == SQLITE_OK;
}

bool PreferenceStore::IsPersistent() {
    EnsureOpen();
    return db_ != nullptr;
}

bool PreferenceStore::HasKey(const std::string& key) {
    EnsureOpen();
    return cache_.count(key) != 0;
}

std::optional<PreferenceStore::Kind> PreferenceStore::KindOf(const std::string& key) {
    // The cache's alternatives are listed in the order of Kind.
    static_assert(std::is_same_v<Value, std::variant<int, float, std::string>>);
    EnsureOpen();
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return static_cast<Kind>(it->second.index());
}

template <typename T> const T* PreferenceStore::Find(const std::string& key) {
    EnsureOpen();
    auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    if (const T* value = std::get_if<T>(&it->second)) return value;
    // Reading a key as another kind is allowed and yields the default; say so once per key.
    if (kindWarned_.insert(key).second) {
        Log::Warning("PreferenceStore: '", key, "' holds ", KindName(static_cast<Kind>(it->second.index())),
                     ", read as ", KindName(KindFor<T>()), "; using the default");
    }
    return nullptr;
}

int PreferenceStore::GetInt(const std::string& key, int def) {
    const int* value = Find<int>(key);
    return value ? *value : def;
}

float PreferenceStore::GetFloat(const std::string& key, float def) {
    const float* value = Find<float>(key);
    return value ? *value : def;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) {
    const std::string* value = Find<std::string>(key);
    return value ? *value : def;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    Write(key, value);
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    Write(key, value);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Write(key, value);
}

void PreferenceStore::Write(const std::string& key, Value value) {
    EnsureOpen();
    kindWarned_.erase(key);
    if (db_) {
        sqlite3_stmt* stmt = db_->upsert;
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(stmt, 2, kStoredInt);
            sqlite3_bind_int(stmt, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(stmt, 2, kStoredFloat);
            if (std::isnan(*f)) {
                sqlite3_bind_null(stmt, 3);
            } else {
                sqlite3_bind_double(stmt, 3, *f);
            }
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_int(stmt, 2, kStoredString);
            sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        if (db_->Run(stmt) != SQLITE_OK) {
            Log::Error("PreferenceStore: could not save '", key, "' to ", path_.string(), ": ", db_->Error(),
                       " (kept in memory for this session)");
        }
    }
    cache_.insert_or_assign(key, std::move(value));
}

void PreferenceStore::DeleteKey(const std::string& key) {
    EnsureOpen();
    cache_.erase(key);
    kindWarned_.erase(key);
    if (!db_) return;
    sqlite3_bind_text64(db_->remove, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (db_->Run(db_->remove) != SQLITE_OK) {
        Log::Error("PreferenceStore: could not delete '", key, "' from ", path_.string(), ": ", db_->Error());
    }
}

void PreferenceStore::DeleteAll() {
    EnsureOpen();
    cache_.clear();
    kindWarned_.clear();
    if (!db_) return;
    if (db_->Run(db_->removeAll) != SQLITE_OK) {
        Log::Error("PreferenceStore: could not delete the keys of ", path_.string(), ": ", db_->Error());
    }
}

void PreferenceStore::Save() {
    // Nothing to do: every write was committed and synced when it was made.
}

} // namespace engine

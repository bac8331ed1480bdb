#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace engine {

// Persistent flat key-value store of the game's settings and progress, on an SQLite file.
// String keys; each key holds one value of one kind (int, float or string) or is absent.
// Reads come from an in-memory copy; every write is committed to disk (WAL, fsync on commit)
// before the call returns. A damaged or unreadable file is moved aside as
// "<file>.broken-<timestamp>" and a fresh store is started; if no file can be used at all the
// store keeps working in memory. Main thread only: no call is synchronised.
class PreferenceStore {
public:
    enum class Kind { Int, Float, String };

    // The game's store: "prefs.sqlite" in Paths::PersistentDataPath(), opened on first use.
    // The object lives for the whole program; SetDefaultPath only reopens it elsewhere.
    static PreferenceStore& Default();

    // Points Default() at another file (closing the one it has open); it reopens on next use.
    static void SetDefaultPath(const std::filesystem::path& file);
    // Points Default() back at the data folder (closing the file it has open).
    static void ResetDefaultPath();

    // Opens (creating when missing) the store in the given file.
    explicit PreferenceStore(const std::filesystem::path& file);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Whether the key holds a value of any kind.
    bool HasKey(const std::string& key);
    // The kind of the key's value, or nothing when it is absent.
    std::optional<Kind> KindOf(const std::string& key);

    // The stored value, or `def` when the key is absent or holds another kind (no conversion).
    int GetInt(const std::string& key, int def = 0);
    float GetFloat(const std::string& key, float def = 0.0f);
    std::string GetString(const std::string& key, const std::string& def = "");

    // Stores the value under the key, replacing any value of any kind; durable on return.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Removes the key (nothing happens when it is absent); durable on return.
    void DeleteKey(const std::string& key);
    // Removes every key; durable on return.
    void DeleteAll();
    // Kept for callers that flush explicitly: every write is already on disk.
    void Save();

    // False when the store lives in memory only because no file could be used.
    bool IsPersistent();
    // The file this store uses (empty for Default() before its first use).
    const std::filesystem::path& Path() const { return path_; }

private:
    using Value = std::variant<int, float, std::string>;
    struct Database;

    // Default() store: the file is chosen and opened on first use.
    struct DeferredTag {};
    explicit PreferenceStore(DeferredTag);

    void EnsureOpen();
    void Open();
    // Reads the saved values from a file that cannot be opened for writing; false when unreadable.
    bool ReadOnly();
    void Close();
    void Write(const std::string& key, Value value);
    // The value if it is of kind T; logs once per key when it holds another kind.
    template <typename T> const T* Find(const std::string& key);

    std::filesystem::path path_;
    bool deferred_ = false; // Default(): resolve the path at open time
    bool opened_ = false;
    std::unique_ptr<Database> db_; // null while the store lives in memory only
    std::unordered_map<std::string, Value> cache_;
    std::unordered_set<std::string> kindWarned_;
};

} // namespace engine

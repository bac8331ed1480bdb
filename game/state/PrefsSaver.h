#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

// The only gateway to the persistent preference store. Every write is stored and flushed before
// the call returns, unless a remote storage owns the preferences (isCloud or isLocal), in which
// case writes do nothing. It also keeps a mirrored copy of the preferences a remote storage
// delivers (keys and values by position). All operations are static; the component form has no
// behaviour of its own. Main thread only.
class PrefsSaver : public engine::Behaviour {
    ENGINE_COMPONENT(PrefsSaver, engine::Behaviour)
public:
    // Keys and values of the mirrored copy, parallel lists; absent until first used.
    static inline std::optional<std::vector<std::string>> keys;
    static inline std::optional<std::vector<std::string>> values;
    // The keys a remote storage mirrors, by position (entry i of an answer is the value of key i).
    static const std::vector<std::string> prefs;
    // Storage mode flags: the preferences are owned by a remote storage; writes do nothing.
    static inline bool isCloud = false;
    static inline bool isLocal = false;

    // The stored value, or defaultValue when the key is absent.
    static int GetInt(const std::string& key, int defaultValue);
    static float GetFloat(const std::string& key, float defaultValue);
    static bool HasKey(const std::string& key);
    // Stores and flushes at once; nothing while a storage mode flag is set.
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);

    // Upserts the pair into the mirrored copy (the first entry of the key is replaced).
    static void ToList(const std::string& key, const std::string& value);
    // The mirrored value of key, or defaultValue when the copy does not hold it.
    static std::string FromList(const std::string& key, const std::string& defaultValue);
    // A remote storage's answer: entry i (when present) is the value of prefs[i]. Nothing when
    // success is false; entries past the end of prefs are ignored with a warning.
    static void OnAllGet(bool success, const std::vector<std::optional<std::string>>& data);
    // Acknowledgement of a remote write; nothing to do.
    static void OnStorageSetCompleted(bool success);
    // Called at boot so the static state exists; nothing else.
    static void Init();

private:
    static void EnsureLists();
};

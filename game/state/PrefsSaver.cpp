/*
 * Keeps two separate sets of data: typed settings that pass straight through to the preference
 * store, and a string mirror filled from remote answers. GetInt, GetFloat and HasKey do not
 * consult the mirror; its values are read through FromList. The mode flags block writes to the
 * store but affect neither reads nor the mirror.
 */
#include "game/state/PrefsSaver.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/state/GameConstants.h"

ENGINE_REGISTER(PrefsSaver) {}

// The order is a contract with the remote answer: moving or inserting a key would file later
// values under the wrong names.
const std::vector<std::string> PrefsSaver::prefs = {
    GameConstants::FirstLaunch,     GameConstants::SessionCount, GameConstants::languageSaveFile, GameConstants::ControlType,
    GameConstants::GearBox,         GameConstants::Units,        GameConstants::GForce,           GameConstants::Traffic,
    GameConstants::VolumeFx,        GameConstants::ScaleRes,     GameConstants::RenderDist,       GameConstants::UIScale,
    GameConstants::Particles,       GameConstants::GraphicQuality, GameConstants::FPSLimit,       GameConstants::FPSOn,
    GameConstants::EngineParticles, GameConstants::TotalExp,     GameConstants::CurrentCar,
};

int PrefsSaver::GetInt(const std::string& key, int defaultValue) { return engine::PreferenceStore::Default().GetInt(key, defaultValue); }

float PrefsSaver::GetFloat(const std::string& key, float defaultValue) {
    return engine::PreferenceStore::Default().GetFloat(key, defaultValue);
}

bool PrefsSaver::HasKey(const std::string& key) { return engine::PreferenceStore::Default().HasKey(key); }

void PrefsSaver::SetInt(const std::string& key, int value) {
    if (isCloud || isLocal) return;
    auto& store = engine::PreferenceStore::Default();
    store.SetInt(key, value);
    store.Save();
}

void PrefsSaver::SetFloat(const std::string& key, float value) {
    if (isCloud || isLocal) return;
    auto& store = engine::PreferenceStore::Default();
    store.SetFloat(key, value);
    store.Save();
}

// Recreates both lists if either is absent, since a key and its value are matched by position and
// the lists must keep equal length.
void PrefsSaver::EnsureLists() {
    if (!keys || !values) {
        keys.emplace();
        values.emplace();
    }
}

void PrefsSaver::ToList(const std::string& key, const std::string& value) {
    EnsureLists();
    auto it = std::find(keys->begin(), keys->end(), key);
    // The key's offset picks the value to replace: a key found at position 2 overwrites value 2.
    if (it != keys->end()) (*values)[static_cast<std::size_t>(it - keys->begin())] = value;
    else {
        keys->push_back(key);
        values->push_back(value);
    }
}

std::string PrefsSaver::FromList(const std::string& key, const std::string& defaultValue) {
    EnsureLists();
    auto it = std::find(keys->begin(), keys->end(), key);
    if (it == keys->end()) return defaultValue;
    return (*values)[static_cast<std::size_t>(it - keys->begin())];
}

void PrefsSaver::OnAllGet(bool success, const std::vector<std::optional<std::string>>& data) {
    if (!success) return;
    if (data.size() > prefs.size())
        engine::Log::Warning("PrefsSaver: remote answer has ", data.size(), " entries for ", prefs.size(), " keys; the extra ones are ignored");
    // With 19 keys, an answer of 21 entries uses the first 19, and one of 5 updates only the first
    // five keys. An absent entry leaves the earlier mirrored value in place.
    const std::size_t n = std::min(data.size(), prefs.size());
    for (std::size_t i = 0; i < n; ++i)
        if (data[i]) ToList(prefs[i], *data[i]);
}

void PrefsSaver::OnStorageSetCompleted(bool) {}

void PrefsSaver::Init() {}

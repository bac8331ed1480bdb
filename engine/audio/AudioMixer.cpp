/*
 * Builds and edits a tree of decibel faders. Create puts the master group first and AddGroup hangs
 * each later group under one that exists already, so parent chains have no cycles and end at the
 * master. Exposed parameters sit in a list of their own and override a group's authored level
 * while set; groups ask ParameterOf for that override when they work out their level. Level
 * changes raise version_. FromJson builds a mixer through the same calls, and the loader at the
 * end offers it to Resources for .json assets.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

std::shared_ptr<AudioMixer> AudioMixer::Create(const std::string& name, const std::string& masterName) {
    // The private constructor rules out make_shared. Share needs a shared_ptr to own the mixer,
    // and this is where that begins.
    std::shared_ptr<AudioMixer> m(new AudioMixer());
    m->SetName(name);
    // The master goes in before the mixer is handed out, so master() can take front() without a
    // check.
    m->groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(m.get(), masterName, nullptr, 0)));
    return m;
}

AudioMixer::~AudioMixer() = default;

std::shared_ptr<AudioMixerGroup> AudioMixer::Share(AudioMixerGroup* g) const {
    if (!g) return nullptr;
    // Aliasing handle: holding the group keeps the whole mixer alive.
    std::shared_ptr<const AudioMixer> self = weak_from_this().lock();
    assert(self && "mixers are made through AudioMixer::Create");
    return std::shared_ptr<AudioMixerGroup>(std::const_pointer_cast<AudioMixer>(self), g);
}

bool AudioMixer::Owns(const AudioMixerGroup& g) const { return g.mixer_ == this; }

std::shared_ptr<AudioMixerGroup> AudioMixer::master() const { return Share(groups_.front().get()); }

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name, const AudioMixerGroup& parent, float volumeDb) {
    if (!Owns(parent)) {
        Log::Error("AudioMixer \"", this->name(), "\": parent of group \"", name, "\" belongs to another mixer");
        return nullptr;
    }
    // Names must be unique because FindGroup returns the first match, and both parents and exposed
    // parameters in content refer to groups by name.
    if (FindGroup(name)) {
        Log::Error("AudioMixer \"", this->name(), "\": a group named \"", name, "\" exists already");
        return nullptr;
    }
    if (!std::isfinite(volumeDb)) {
        Log::Warning("AudioMixer \"", this->name(), "\": group \"", name, "\" has no usable volume; 0 dB used");
        volumeDb = 0;
    }
    // Owns has shown that the parent is one of this mixer's groups, which are created non-const,
    // so casting the const away is valid.
    auto* p = const_cast<AudioMixerGroup*>(&parent);
    // Groups are held by unique_ptr, so when the vector grows they stay where they are and the raw
    // pointers in parent_ and Parameter::group remain valid.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, name, p, Mathf::Clamp(volumeDb, kMinDb, kMaxDb))));
    ++version_;
    return Share(groups_.back().get());
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& name) const {
    for (const auto& g : groups_)
        if (g->name() == name) return Share(g.get());
    return nullptr;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::groups() const {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    for (const auto& g : groups_) out.push_back(Share(g.get()));
    return out;
}

bool AudioMixer::ExposeParameter(const std::string& name, const AudioMixerGroup& group) {
    if (!Owns(group)) {
        Log::Error("AudioMixer \"", this->name(), "\": parameter \"", name, "\" names a group of another mixer");
        return false;
    }
    if (FindParameter(name)) {
        Log::Error("AudioMixer \"", this->name(), "\": parameter \"", name, "\" is exposed already");
        return false;
    }
    // The parameter starts unset, so the group keeps its authored level and version_ need not
    // move.
    parameters_.push_back({name, const_cast<AudioMixerGroup*>(&group)});
    return true;
}

// The pointer leads into parameters_, and a later ExposeParameter can move that storage, so use it
// at once and don't keep it.
AudioMixer::Parameter* AudioMixer::FindParameter(const std::string& name) {
    for (Parameter& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}
const AudioMixer::Parameter* AudioMixer::FindParameter(const std::string& name) const {
    return const_cast<AudioMixer*>(this)->FindParameter(name);
}

const AudioMixer::Parameter* AudioMixer::ParameterOf(const AudioMixerGroup& g) const {
    // The last bound parameter that is set wins when several name one group.
    const Parameter* found = nullptr;
    // Order in the list decides, not the time of setting: with A exposed before B on one group and
    // both set, B's value holds even if A was set last.
    for (const Parameter& p : parameters_)
        if (p.group == &g && p.set) found = &p;
    return found;
}

bool AudioMixer::HasParameter(const std::string& name) const { return FindParameter(name) != nullptr; }

std::vector<std::string> AudioMixer::exposedParameterNames() const {
    std::vector<std::string> out;
    for (const Parameter& p : parameters_) out.push_back(p.name);
    return out;
}

bool AudioMixer::SetFloat(const std::string& name, float decibels) {
    Parameter* p = FindParameter(name);
    if (!p) {
        Log::Warning("AudioMixer \"", this->name(), "\": no exposed parameter \"", name, "\"");
        return false;
    }
    // NaN and infinities are refused before anything changes; finite values out of range are
    // clamped below, so 35 dB is stored as 20.
    if (!std::isfinite(decibels)) {
        Log::Error("AudioMixer \"", this->name(), "\": parameter \"", name, "\" refused ", decibels, " dB");
        return false;
    }
    p->set = true;
    p->value = Mathf::Clamp(decibels, kMinDb, kMaxDb);
    ++version_;
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const {
    const Parameter* p = FindParameter(name);
    if (!p) return false;
    // This answers for the named parameter alone. If another parameter on the same group overrides
    // it, the group's volumeDb() differs from this value.
    decibels = p->set ? p->value : p->group->authoredVolumeDb();
    return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
    Parameter* p = FindParameter(name);
    if (!p) return false;
    p->set = false;
    ++version_;
    return true;
}

void AudioMixer::ClearAll() {
    for (Parameter& p : parameters_) p.set = false;
    // One step covers the whole call, and it is taken even if no parameter was set.
    ++version_;
}

float AudioMixer::DecibelsToGain(float decibels) {
    // The negated test also sends NaN to silence. Above it, -6 dB gives about 0.501, and 40 dB is
    // cut to 20 dB, which gives 10.
    if (!(decibels > kMinDb)) return 0.0f;
    return std::pow(10.0f, std::min(decibels, kMaxDb) / 20.0f);
}

float AudioMixer::GainToDecibels(float gain) {
    // 0.0001 is exactly -80 dB. Zero, negative and NaN gains stop here too, so log10 sees only
    // positive numbers; 0.5 gives about -6.02 dB.
    if (!(gain > 0.0001f)) return kMinDb;
    return Mathf::Clamp(20.0f * std::log10(gain), kMinDb, kMaxDb);
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const nlohmann::json& doc, const std::string& file) {
    if (!doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array() || doc["groups"].empty()) {
        Log::Error(file, ": a mixer needs a \"groups\" list whose first entry is the master group");
        return nullptr;
    }
    const auto& list = doc["groups"];
    // A missing volume quietly means 0 dB, while one of the wrong type is logged and then read as
    // 0 dB.
    auto readVolume = [&](const nlohmann::json& g, const std::string& name) {
        if (!g.contains("volume")) return 0.0f;
        float db = 0;
        if (!detail::ReadFloat(g["volume"], db)) {
            Log::Error(file, ": group \"", name, "\": volume must be a number of decibels; 0 dB used");
            return 0.0f;
        }
        return db;
    };
    auto readName = [&](const nlohmann::json& g) -> std::string {
        if (g.is_object() && g.contains("name") && g["name"].is_string()) return g["name"].get<std::string>();
        return {};
    };
    const std::string masterName = readName(list[0]);
    if (masterName.empty()) {
        Log::Error(file, ": the first group (the master) needs a name");
        return nullptr;
    }
    auto mixer = Create("", masterName);
    // Create made the master at 0 dB, so its authored level is written in directly; the other
    // groups get theirs through AddGroup.
    mixer->groups_.front()->authoredDb_ = Mathf::Clamp(readVolume(list[0], masterName), kMinDb, kMaxDb);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::string name = readName(list[i]);
        if (name.empty()) {
            Log::Error(file, ": group ", i, " has no name; skipped");
            continue;
        }
        // Only groups already added can be found, so a parent must be listed before its children.
        // Without a usable parent the group goes under the master.
        std::shared_ptr<AudioMixerGroup> parent = mixer->master();
        if (list[i].contains("parent")) {
            const auto& pj = list[i]["parent"];
            auto found = pj.is_string() ? mixer->FindGroup(pj.get<std::string>()) : nullptr;
            if (found) parent = found;
            else Log::Error(file, ": group \"", name, "\": parent ", pj.dump(), " is not a group listed before it; put under the master");
        }
        // The result is ignored on purpose: a duplicate name is logged by AddGroup, the first
        // group of that name stays, and loading goes on.
        mixer->AddGroup(name, *parent, readVolume(list[i], name));
    }
    // Read after all the groups, so a parameter can name any of them.
    if (doc.contains("exposed")) {
        if (!doc["exposed"].is_array()) {
            Log::Error(file, ": \"exposed\" must be a list");
        } else {
            for (const auto& e : doc["exposed"]) {
                const std::string name = readName(e);
                const bool hasGroup = e.is_object() && e.contains("group") && e["group"].is_string();
                auto group = hasGroup ? mixer->FindGroup(e["group"].get<std::string>()) : nullptr;
                if (name.empty() || !group) {
                    Log::Error(file, ": exposed parameter ", e.dump(), " needs a name and the name of one of its groups; skipped");
                    continue;
                }
                mixer->ExposeParameter(name, *group);
            }
        }
    }
    // Each AddGroup raised the version; a loaded mixer starts at 0 like one fresh from Create.
    mixer->version_ = 0;
    return mixer;
}

namespace {
// The variable exists for its initializer, which registers the loader during static
// initialization.
[[maybe_unused]] const bool g_mixerLoader = [] {
    Resources::RegisterLoader<AudioMixer>({".json"}, [](const std::string& path, const std::filesystem::path&) -> std::shared_ptr<Asset> {
        nlohmann::json doc;
        if (!Resources::ReadJson(path, doc)) return nullptr;
        // The path comes without its extension, which is put back so that messages name the file.
        return AudioMixer::FromJson(doc, path + ".json");
    });
    return true;
}();
} // namespace

} // namespace engine

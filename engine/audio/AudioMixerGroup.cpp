/*
 * Works out what a group's fader amounts to and converts group references to and from content.
 * Levels are computed on each call by walking parent_ up to the master, so a changed parameter
 * counts at once.
 */
#include "engine/audio/AudioMixerGroup.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/math/Mathf.h"

namespace engine {

float AudioMixerGroup::volumeDb() const {
    if (const auto* p = mixer_->ParameterOf(*this)) return p->value;
    return authoredDb_;
}

float AudioMixerGroup::EffectiveVolumeDb() const {
    float sum = 0;
    for (const AudioMixerGroup* g = this; g; g = g->parent_) sum += g->volumeDb();
    // Only the total is clamped: +15 under +15 under a master at -20 gives 10 dB, where clamping
    // at each step would give 0.
    return Mathf::Clamp(sum, AudioMixer::kMinDb, AudioMixer::kMaxDb);
}

float AudioMixerGroup::EffectiveGain() const { return AudioMixer::DecibelsToGain(EffectiveVolumeDb()); }

std::string AudioMixerGroup::Path() const {
    std::string p = name_;
    for (const AudioMixerGroup* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return mixer_->name() + "/" + p;
}

void FieldCodec<std::shared_ptr<AudioMixerGroup>>::Load(std::shared_ptr<AudioMixerGroup>& v, const nlohmann::json& j, LoadContext& ctx,
                                                         const std::string& f) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    std::string mixerPath, groupName;
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        const auto colon = s.find(':');
        // Without a colon, substr takes the whole string and groupName stays empty. The first
        // colon splits, so a mixer path cannot contain one.
        mixerPath = s.substr(0, colon);
        if (colon != std::string::npos) groupName = s.substr(colon + 1);
    } else if (j.is_object() && j.contains("mixer") && j["mixer"].is_string()) {
        mixerPath = j["mixer"].get<std::string>();
        if (j.contains("group") && j["group"].is_string()) groupName = j["group"].get<std::string>();
    } else {
        ctx.Error(f, "expected \"<mixer path>:<group>\" or {\"mixer\": ..., \"group\": ...}");
        return;
    }
    auto mixer = Resources::TryLoad<AudioMixer>(mixerPath);
    if (!mixer) {
        ctx.Error(f, "no mixer at \"" + mixerPath + "\"");
        return;
    }
    // An empty group name, as in "Main:", also means the master. Each failure returns before v is
    // assigned, so the field keeps its earlier value.
    auto group = groupName.empty() ? mixer->master() : mixer->FindGroup(groupName);
    if (!group) {
        ctx.Error(f, "mixer \"" + mixerPath + "\" has no group \"" + groupName + "\"");
        return;
    }
    v = std::move(group);
}

void FieldCodec<std::shared_ptr<AudioMixerGroup>>::Save(const std::shared_ptr<AudioMixerGroup>& v, nlohmann::json& j, SaveContext&) {
    // A mixer without an asset path could not be found again on load, so null is written.
    if (!v || v->mixer().path().empty()) {
        j = nullptr;
        return;
    }
    j = v->mixer().path() + ":" + v->name();
}

} // namespace engine

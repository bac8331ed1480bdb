#pragma once
#include <memory>
#include <string>

#include "engine/assets/FieldCodec.h"

namespace engine {

class AudioMixer;

// One fader of a mixer: a volume in decibels under a parent group (the master group has none).
// What a source routed to the group hears is the sum of the volumes on the way to the master,
// turned into a gain. Groups are owned by their mixer; a shared_ptr to a group keeps its mixer
// alive. Main thread only.
class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixer& mixer() const { return *mixer_; }
    // The group this one feeds, or nullptr for the master group.
    AudioMixerGroup* parent() const { return parent_; }

    // This fader's level in dB: the value of an exposed parameter bound to it when one is set,
    // else the authored volume. In [-80, 20].
    float volumeDb() const;
    // The authored level in dB (what the fader returns to when its exposed parameter is cleared).
    float authoredVolumeDb() const { return authoredDb_; }
    // Sum of the levels from this group up to the master, clamped to [-80, 20] dB.
    float EffectiveVolumeDb() const;
    // EffectiveVolumeDb as a linear gain: 1 at 0 dB, 0 at -80 dB (silence), 10 at +20 dB.
    float EffectiveGain() const;
    // "Mixer/Group/Child" names from the master down, for messages.
    std::string Path() const;

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer* mixer, std::string name, AudioMixerGroup* parent, float volumeDb)
        : mixer_(mixer), name_(std::move(name)), parent_(parent), authoredDb_(volumeDb) {}

    AudioMixer* mixer_;
    std::string name_;
    AudioMixerGroup* parent_;
    float authoredDb_;
};

// A mixer group in content is "<mixer path>:<group name>" ("Audio/Mixers/Main:Sfx") or
// {"mixer": "<path>", "group": "<name>"}; a mixer path alone means its master group.
template <> struct FieldCodec<std::shared_ptr<AudioMixerGroup>> {
    static void Load(std::shared_ptr<AudioMixerGroup>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f);
    static void Save(const std::shared_ptr<AudioMixerGroup>& v, nlohmann::json& j, SaveContext&);
    static void Remap(std::shared_ptr<AudioMixerGroup>&, const CopyContext&) {}
};

} // namespace engine

#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioMixerGroup.h"

namespace engine {

// A mixer: a tree of groups (faders in decibels) under one master group, and exposed parameters
// that let code set a group's level by name ("volume" → the master fader). This is the model the
// sound output reads; it makes no sound itself. Content: "<path>.json" as
//   {"groups": [{"name": "Master", "volume": 0}, {"name": "Sfx", "parent": "Master", "volume": -3}],
//    "exposed": [{"name": "volume", "group": "Master"}]}
// The first group is the master. Main thread only.
class AudioMixer : public Asset, public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr float kMinDb = -80.0f;  // silence
    static constexpr float kMaxDb = 20.0f;

    // An empty mixer with only a master group of the given name at 0 dB.
    static std::shared_ptr<AudioMixer> Create(const std::string& name, const std::string& masterName = "Master");
    // A mixer from its content description; bad entries are logged (naming the file) and skipped.
    static std::shared_ptr<AudioMixer> FromJson(const nlohmann::json& doc, const std::string& file);

    ~AudioMixer() override;

    std::shared_ptr<AudioMixerGroup> master() const;
    // Adds a group under `parent` (a group of this mixer) at the given level in dB; nullptr
    // (logged) when the name is taken or the parent belongs to another mixer.
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name, const AudioMixerGroup& parent, float volumeDb = 0);
    // The group of that name, or nullptr.
    std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& name) const;
    // Every group, master first, in the order they were added.
    std::vector<std::shared_ptr<AudioMixerGroup>> groups() const;

    // Binds an exposed parameter name to a group's level; false (logged) when the name is taken
    // or the group belongs to another mixer.
    bool ExposeParameter(const std::string& name, const AudioMixerGroup& group);
    bool HasParameter(const std::string& name) const;
    std::vector<std::string> exposedParameterNames() const;

    // Sets the level of the parameter's group in dB (clamped to [-80, 20]); false (logged) for an
    // unknown name or a value that is not a number.
    bool SetFloat(const std::string& name, float decibels);
    // The parameter's present level in dB (the authored level while not set); false when unknown.
    bool GetFloat(const std::string& name, float& decibels) const;
    // Returns the parameter's group to its authored level; false when unknown.
    bool ClearFloat(const std::string& name);
    // Clears every exposed parameter.
    void ClearAll();

    // Grows by one on every change of a level, so the output knows when to re-read gains.
    std::uint64_t version() const { return version_; }

    // 10^(dB / 20); 0 at or below -80 dB.
    static float DecibelsToGain(float decibels);
    // 20 log10(gain), -80 dB for gains at or below 0.0001.
    static float GainToDecibels(float gain);

private:
    friend class AudioMixerGroup;
    struct Parameter {
        std::string name;
        AudioMixerGroup* group;
        bool set = false;
        float value = 0;
    };
    AudioMixer() = default;
    std::shared_ptr<AudioMixerGroup> Share(AudioMixerGroup* g) const;
    const Parameter* ParameterOf(const AudioMixerGroup& g) const;
    Parameter* FindParameter(const std::string& name);
    const Parameter* FindParameter(const std::string& name) const;
    bool Owns(const AudioMixerGroup& g) const;

    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Parameter> parameters_;
    std::uint64_t version_ = 0;
};

} // namespace engine

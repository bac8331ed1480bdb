#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// Sound samples: mono or stereo, any rate, kept as floats in -1..1 (interleaved for stereo).
// Loaded from WAV files (PCM 8/16/24/32-bit or 32/64-bit float, plain or extensible headers) by
// resource path ("Sounds/Crash/Crash1" → content/Sounds/Crash/Crash1.wav), or made in code.
class AudioClip : public Asset {
public:
    ~AudioClip() override;

    // A clip from interleaved samples; nullptr (logged) for 0 or more than 2 channels, a rate
    // outside 1000..384000 Hz, or a sample count that is not a whole number of frames.
    static std::shared_ptr<AudioClip> Create(const std::string& name, std::vector<float> interleaved, int channels, int frequency);
    // A clip from the bytes of a WAV file; nullptr (logged, naming `name`) when they are not one.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<std::uint8_t>& bytes, const std::string& name);
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    // Makes ".wav" content loadable through Resources.
    static void RegisterLoader();

    int channels() const { return channels_; }
    // Samples per second per channel.
    int frequency() const { return frequency_; }
    // Frames (samples per channel).
    int samples() const { return static_cast<int>(data_.size() / static_cast<std::size_t>(channels_)); }
    // Seconds.
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    const std::vector<float>& data() const { return data_; }

    // Identity for the sound device's buffer cache.
    std::uint64_t id() const { return id_; }

private:
    AudioClip() = default;
    std::vector<float> data_;
    int channels_ = 1;
    int frequency_ = 44100;
    std::uint64_t id_ = 0;
};

} // namespace engine

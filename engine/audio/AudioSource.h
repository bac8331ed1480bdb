#pragma once
#include <memory>
#include <vector>

#include "engine/assets/AssetCodec.h"
#include "engine/assets/FieldCodec.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

// Plays a clip at its object's place. What reaches the output is volume × the mixer group's
// level (its decibels up to the master, as a gain; -80 dB is silence) × the listener volume,
// and for a spatial source (spatialBlend > 0) × the distance roll-off blended in by spatialBlend:
// logarithmic (minDistance / distance, held beyond maxDistance) or linear (1 at minDistance to 0
// at maxDistance). Spatial sources pan by their place around the listener; 2D ones by stereoPan.
// PlayOneShot overlays clips on the same source. priority, reverbZoneMix, dopplerLevel and spread
// are kept for content and have no effect.
class AudioSource : public Behaviour {
    ENGINE_COMPONENT(AudioSource, Behaviour)
public:
    enum class RolloffMode { Logarithmic, Linear };

    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    bool mute = false;
    bool playOnAwake = true;
    bool loop = false;
    int priority = 128;
    // 0..1.
    float volume = 1;
    // Playback speed, > 0 (0.01..100).
    float pitch = 1;
    // -1 left .. 1 right, for 2D sources.
    float stereoPan = 0;
    // 0 plays flat (2D), 1 fully in space (3D).
    float spatialBlend = 0;
    float reverbZoneMix = 1;
    float dopplerLevel = 1;
    float spread = 0;
    RolloffMode rolloffMode = RolloffMode::Logarithmic;
    // Metres, minDistance > 0 and maxDistance > minDistance.
    float minDistance = 1;
    float maxDistance = 500;
    // Plays on through AudioListener's pause (interface sounds).
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;

    // Plays the clip from the start (nothing without a clip).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip once over whatever the source plays, at volume × volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Playing the clip (also while held by the listener's pause; not after Pause()).
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;
    void SetTime(float seconds);
    // One-shots still sounding.
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

    // A temporary object at a place that plays the clip in space once and then goes.
    static SceneObject* PlayClipAtPoint(const std::shared_ptr<AudioClip>& clip, const Vector3& position, float volume = 1);

    // The roll-off at a distance in metres, 0..1.
    float DistanceGain(float distance) const;
    // The gain the output gets for a listener at a place, before any one-shot's scale.
    float OutputGain(const Vector3& listenerPosition) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Hands the device this frame's gain, pitch and place (the audio module calls it). The
    // listener's pause holds all but interface sounds; the app being away holds every sound.
    void UpdateOutput(const Vector3& listenerPosition, bool listenerPaused, bool appAway = false);
    // Lets go of the device's voices (the module calls it before it changes device).
    void ReleaseVoices();

private:
    // What a voice was last handed, so a frame in which nothing changed costs the device nothing.
    struct Sent {
        bool valid = false;
        float gain = 0, pitch = 0;
        bool loop = false, positioned = false;
        Vector3 position{};
    };
    struct OneShot {
        std::uint32_t voice = 0;
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        double endsAt = 0;  // real time, for a silent run without a device
        Sent sent;
    };
    void Apply(std::uint32_t voice, float scale, const Vector3& listenerPosition, bool looping, Sent& sent) const;
    bool heldByListener() const;

    std::uint32_t voice_ = 0;
    std::vector<OneShot> oneShots_;
    bool playing_ = false;   // Play called and not stopped (for runs without a device)
    bool userPaused_ = false;
    bool heldByListener_ = false;
    double endsAt_ = 0;      // real time the clip ends, for runs without a device
    const AudioClip* voiceClip_ = nullptr;
    Sent sent_;              // last parameters of voice_
};

template <> struct EnumNames<AudioSource::RolloffMode> {
    static std::vector<std::string> names() { return {"Logarithmic", "Linear"}; }
};

} // namespace engine

#pragma once
#include <memory>
#include <vector>

#include "engine/assets/AssetCodec.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class SceneObject;
} // namespace engine

namespace vehicle {

// The engine's running sound as layers of recordings made at different rpm (idle, low, high).
// Each step the layers nearest the present rpm are heard, cross-faded, each pitched by how far
// the rpm is from the rpm it was recorded at; load (throttle) makes the sound louder. The state
// (volume and pitch of each layer) is what the audio output plays: one looping source per layer
// on a child "EngineSound" of the car.
class EngineSoundMixer {
public:
    struct Layer {
        float rpm = 1000;   // rpm the recording was made at
        float pitch = 1;    // pitch of the recording at that rpm
        // --- State ---
        float volume = 0;         // [0, 1]
        float currentPitch = 1;   // [0.3, 3]

        template <class V> void Fields(V& v) {
            v("rpm", rpm);
            v("pitch", pitch);
        }
    };

    std::shared_ptr<engine::AudioClip> clip;  // the running engine, looped; no clip, no sound
    float baseVolume = 0.6f;        // level of the whole running sound, [0, 1]; 0 silences it
    float loadVolumeShare = 0.45f;  // share of the level that follows load (the rest is always there)
    float smoothing = 12;           // per second: how fast volumes follow
    std::vector<Layer> layers = {{900, 1, 0, 1}, {3000, 1, 0, 1}, {6000, 1, 0, 1}};

    template <class V> void Fields(V& v) {
        v("clip", clip);
        v("baseVolume", baseVolume);
        v("loadVolumeShare", loadVolumeShare);
        v("smoothing", smoothing);
        v("layers", layers);
    }

    // --- State ---
    float volume = 0;  // loudness of the whole sound now, [0, 1]

    // Once per step: rpm of the engine, load [0, 1] and whether it runs. dt in seconds.
    void Update(float dt, float rpm, float load, bool running);
    // Makes (or finds) the looping sources under `car`, playing through `group` (may be null).
    void Attach(engine::SceneObject& car, std::shared_ptr<engine::AudioMixerGroup> group);
    // Gives the sources the layers' volume and pitch.
    void Apply();
    // The sources, one per layer (empty before Attach or without a clip).
    const std::vector<engine::Ref<engine::AudioSource>>& sources() const { return sources_; }

private:
    std::vector<engine::Ref<engine::AudioSource>> sources_;
};

} // namespace vehicle

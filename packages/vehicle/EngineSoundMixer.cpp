/*
 * Turns engine rpm and load into a volume and pitch for each recorded layer and passes them to
 * looping audio sources. Attach builds the sources, Update computes the layer state, and Apply
 * copies that state across by index, so the order of layers and sources must match.
 */
#include "packages/vehicle/EngineSoundMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace vehicle {

void EngineSoundMixer::Update(float dt, float rpm, float load, bool running) {
    // With the defaults, the level is 0.6 * 0.55 = 0.33 at no load and 0.6 at full load.
    const float level = running ? std::clamp(baseVolume, 0.0f, 1.0f) *
                                      (1.0f - loadVolumeShare + loadVolumeShare * std::clamp(load, 0.0f, 1.0f))
                                : 0.0f;
    const float follow = 1.0f - std::exp(-std::max(smoothing, 0.0f) * dt);
    volume += (level - volume) * follow;

    const int n = static_cast<int>(layers.size());
    for (int i = 0; i < n; ++i) {
        Layer& l = layers[i];
        // Weight: 1 at the layer's own rpm, falling to 0 at its neighbours' (equal-power fade);
        // the lowest and highest layers keep full weight beyond the ends.
        float w = 1;
        // Neighbours are found by index, so layers must be in rising rpm order. At 1950 rpm the
        // default 900 and 3000 layers both get weight 0.5 and gain 0.707, whose squares add up to
        // 1.
        if (i > 0 && rpm < l.rpm) {
            const float lo = layers[i - 1].rpm;
            w = std::clamp((rpm - lo) / std::max(l.rpm - lo, 1.0f), 0.0f, 1.0f);
        } else if (i + 1 < n && rpm > l.rpm) {
            const float hi = layers[i + 1].rpm;
            w = std::clamp((hi - rpm) / std::max(hi - l.rpm, 1.0f), 0.0f, 1.0f);
        }
        l.volume = volume * std::sqrt(w);
        l.currentPitch = std::clamp(l.pitch * std::max(rpm, 1.0f) / std::max(l.rpm, 1.0f), 0.3f, 3.0f);
    }
}

void EngineSoundMixer::Attach(engine::SceneObject& car, std::shared_ptr<engine::AudioMixerGroup> group) {
    // Cleared before the clip check, so attaching without a clip leaves Apply nothing to drive.
    sources_.clear();
    if (!clip) return;
    // A copied car brings its sound object along; it is taken over rather than doubled.
    engine::Transform* holder = car.transform()->Find("EngineSound");
    engine::SceneObject* o = holder ? holder->gameObject() : engine::SceneObject::Create("EngineSound", car.transform());
    std::vector<engine::AudioSource*> existing = o->GetComponents<engine::AudioSource>();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Reuses existing sources in order and adds only those lacking, so attaching again does
        // not stack up duplicates.
        engine::AudioSource* a = i < existing.size() ? existing[i] : o->AddComponent<engine::AudioSource>();
        a->clip = clip;
        a->outputAudioMixerGroup = group;
        a->loop = true;
        a->playOnAwake = false;
        a->spatialBlend = 1;
        a->minDistance = 3;
        a->maxDistance = 80;
        // Starts silent, so nothing is heard until Apply sets the first volume.
        a->volume = 0;
        if (!a->isPlaying()) a->Play();
        sources_.emplace_back(a);
    }
}

void EngineSoundMixer::Apply() {
    for (std::size_t i = 0; i < sources_.size() && i < layers.size(); ++i)
        if (engine::AudioSource* a = sources_[i].get()) {
            a->volume = layers[i].volume;
            a->pitch = std::clamp(layers[i].currentPitch, 0.3f, 3.0f);
        }
}

} // namespace vehicle

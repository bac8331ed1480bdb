/*
 * Hangs a new object under the parent, fills in its audio source and returns that source.
 * Distances and volume are forced into range on the way, and playback starts only after every
 * setting is written.
 */
#include "packages/carkit/AudioSourceFactory.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "packages/carkit/CarKitSettings.h"

namespace carkit {

engine::AudioSource* AudioSourceFactory::NewAudioSource(engine::SceneObject& parent, const std::string& name,
                                                        float minDistance, float maxDistance, float volume,
                                                        const std::shared_ptr<engine::AudioClip>& clip, bool loop,
                                                        bool playNow, bool destroyAfterFinished) {
    engine::SceneObject* o = engine::SceneObject::Create(name, parent.transform());
    o->transform()->SetLocalPosition({0, 0, 0});
    auto* s = o->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->outputAudioMixerGroup = CarKitSettings::Instance().audioMixer;
    // The source's own checks want min > 0 and max > min.
    s->minDistance = std::max(minDistance, 0.01f);
    // Equal distances are pushed apart: 5 and 5 become 5 and 5.01, while 0 and 0 become 0.01 and
    // 0.02.
    s->maxDistance = std::max(maxDistance, s->minDistance + 0.01f);
    s->volume = std::clamp(volume, 0.0f, 1.0f);
    s->spatialBlend = 1;
    s->clip = clip;
    s->loop = loop;
    if (playNow) s->Play();
    // A looping sound has no end to wait for, so the flag is ignored for it. Otherwise the
    // returned pointer must not be used once the delay has passed.
    if (destroyAfterFinished && !loop) engine::SceneObject::Destroy(o, clip ? clip->length() : 0.0f);
    return s;
}

} // namespace carkit

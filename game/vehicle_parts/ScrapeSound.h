#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace BumpAndScrape {

// A scrape sound at a fixed volume while its object's contact slides faster than MinSideSpeed.
// (The sliding test and the source come with the crash sounds.)
class ScrapeSound : public engine::Behaviour {
    ENGINE_COMPONENT(ScrapeSound, engine::Behaviour)
public:
    std::shared_ptr<engine::AudioClip> Clip;  // the scrape sound
    float ClipVolume = 1;                     // 0..1
    float MinSideSpeed = 0.1f;                // m/s of sliding before it sounds
    float Volume = 0;                         // volume it plays at, set when it sounds
    engine::Ref<engine::AudioSource> Source;  // its sound source, made on first use
};

} // namespace BumpAndScrape

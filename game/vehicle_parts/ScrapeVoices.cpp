/*
 * Lends a limited number of audio sources to the scrape sounds of one car. Borrow looks for the
 * owner's present voice, then a free one, then makes another while the limit allows; GiveBack
 * silences the voice and clears its owner, which makes it free again.
 */
#include "game/vehicle_parts/ScrapeVoices.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/vehicle_parts/ScrapeSound.h"
#include "packages/carkit/CarKitSettings.h"

namespace BumpAndScrape {

ENGINE_REGISTER(ScrapeVoices) { t.Field("voices", &ScrapeVoices::voices); }

engine::AudioSource* ScrapeVoices::Borrow(ScrapeSound& owner) {
    Slot* free = nullptr;
    for (Slot& s : slots_) {
        if (!s.source) continue;
        // The whole list is searched before a free slot is used: with slot 0 free and slot 1 held
        // by this owner, slot 1 is returned, so an owner never holds two.
        if (s.owner.get() == &owner) return s.source.get();
        if (!free && !s.owner) free = &s;
    }
    // A setting of 0 or less still allows one voice.
    if (!free && static_cast<int>(slots_.size()) < std::max(voices, 1)) {
        engine::SceneObject* o =
            engine::SceneObject::Create("Scrape Voice " + std::to_string(slots_.size()), transform());
        auto* source = o->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->loop = false;
        source->maxDistance = 30;
        source->spatialBlend = 1;
        source->dopplerLevel = 0;
        source->rolloffMode = engine::AudioSource::RolloffMode::Linear;
        source->outputAudioMixerGroup = carkit::CarKitSettings::Instance().audioMixer;
        slots_.push_back({source, {}});
        // Taken after push_back, because growing the vector can move its slots.
        free = &slots_.back();
    }
    if (!free) return nullptr;
    free->owner = &owner;
    return free->source.get();
}

void ScrapeVoices::GiveBack(ScrapeSound& owner) {
    for (Slot& s : slots_) {
        if (s.owner.get() != &owner) continue;
        if (engine::AudioSource* source = s.source.get(); source && source->isPlaying()) source->Stop();
        s.owner.Reset();
    }
}

int ScrapeVoices::borrowed() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.source && s.owner; }));
}

} // namespace BumpAndScrape

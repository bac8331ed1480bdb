#include "game/vehicle_parts/ScrapeSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/TypeBuilder.h"

namespace BumpAndScrape {

ENGINE_REGISTER(ScrapeSound) {
    t.Field("Clip", &ScrapeSound::Clip);
    t.Field("ClipVolume", &ScrapeSound::ClipVolume);
    t.Field("MinSideSpeed", &ScrapeSound::MinSideSpeed);
    t.Field("Volume", &ScrapeSound::Volume);
    t.Field("Source", &ScrapeSound::Source);
}

} // namespace BumpAndScrape

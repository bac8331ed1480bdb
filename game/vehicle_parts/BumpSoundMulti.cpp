/*
 * Plays a clip chosen at random among those suited to the bump's size. The inherited BumpVolume
 * yields the volume and leaves the size in LastBumpSize, from which PickClip draws an index. The
 * inherited source is then given that clip and fixed 3D settings.
 */
#include "game/vehicle_parts/BumpSoundMulti.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collision.h"

namespace BumpAndScrape {

ENGINE_REGISTER(BumpSoundMulti) {
    t.Field("Clips", &BumpSoundMulti::Clips);
    t.Field("LastClip", &BumpSoundMulti::LastClip);
}

int BumpSoundMulti::PickClip(float size) {
    // With MinSize 2 and MaxSize 5, sizes 2 and 5 both fit, while 5.1 does not.
    const auto fits = [&](const ClipData& c) { return size >= c.MinSize && (c.MaxSize <= 0 || size <= c.MaxSize); };
    int count = 0;
    for (const ClipData& c : Clips) count += fits(c);
    if (count == 0) return engine::Random::Range(0, static_cast<int>(Clips.size()));
    // The pick-th clip that fits, counted in list order.
    int pick = engine::Random::Range(0, count);
    // `pick` counts down on fitting clips only: if clips 0, 2 and 3 fit and pick is 1, clip 0
    // lowers it to 0 and clip 2 is returned.
    for (std::size_t i = 0; i < Clips.size(); ++i)
        if (fits(Clips[i]) && pick-- == 0) return static_cast<int>(i);
    return 0;
}

void BumpSoundMulti::PublicOnCollisionEnter(const engine::Collision& collision) {
    if (Clips.empty() || !CheckMat(OtherMaterial(collision))) return;
    float volume = BumpVolume(collision);
    if (volume < 0.01f) return;
    LastClip = PickClip(LastBumpSize);
    const ClipData& pick = Clips[static_cast<std::size_t>(LastClip)];
    volume *= pick.Volume;
    Volume = volume;
    const float pitch = engine::Random::Range(1 - PitchSpread, 1 + PitchSpread);
    engine::AudioSource& s = BumpSource(nullptr);
    s.clip = pick.Clip;
    s.pitch = pitch;
    s.volume = volume;
    // Written after BumpSource, so these values win over the settings block on every play.
    s.dopplerLevel = 0;
    s.maxDistance = 30;
    s.spatialBlend = 1;
    s.rolloffMode = engine::AudioSource::RolloffMode::Linear;
    s.Play();
}

} // namespace BumpAndScrape

/*
 * Turns a contact handed in from outside into one play of a clip. The contact first passes the
 * material filter, then its size goes through the volume curve and the master's volume. One audio
 * source, kept in Source, serves each bump of the component, so volume and pitch are set again
 * before every play.
 */
#include "game/vehicle_parts/BumpSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collision.h"
#include "packages/carkit/CarKitSettings.h"

namespace BumpAndScrape {

ENGINE_REGISTER(BumpSound) {
    t.Field("Clip", &BumpSound::Clip);
    t.Field("BumpMinSize", &BumpSound::BumpMinSize);
    t.Field("BumpMinVolume", &BumpSound::BumpMinVolume);
    t.Field("BumpMaxSize", &BumpSound::BumpMaxSize);
    t.Field("BumpMaxVolume", &BumpSound::BumpMaxVolume);
    t.Field("MakeSoundAboveMaxSize", &BumpSound::MakeSoundAboveMaxSize);
    t.Field("PitchSpread", &BumpSound::PitchSpread);
    t.Field("Volume", &BumpSound::Volume);
    t.Field("LastBumpSize", &BumpSound::LastBumpSize);
    t.Field("Source", &BumpSound::Source);
}

float BumpSound::BumpVolume(const engine::Collision& collision) {
    // Stored before the curve runs, because BumpSoundMulti reads LastBumpSize right after this
    // call to choose its clip.
    LastBumpSize = ContactSize(collision);
    return Mastered(CurveVolume(LastBumpSize, BumpMinSize, BumpMinVolume, BumpMaxSize, BumpMaxVolume, MakeSoundAboveMaxSize));
}

engine::AudioSource& BumpSound::BumpSource(const std::shared_ptr<engine::AudioClip>& clip) {
    // `clip` matters only on the call that makes the source; later calls return the existing one
    // unchanged.
    if (!Source) {
        auto* s = gameObject()->AddComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->loop = false;
        s->clip = clip;
        SetAudioSettings(*s);
        s->outputAudioMixerGroup = carkit::CarKitSettings::Instance().audioMixer;
        Source = s;
    }
    return *Source;
}

void BumpSound::PublicOnCollisionEnter(const engine::Collision& collision) {
    if (!Clip || !CheckMat(OtherMaterial(collision))) return;
    Volume = BumpVolume(collision);
    if (Volume < 0.01f) return;
    engine::AudioSource& s = BumpSource(Clip);
    s.volume = Volume;
    // A PitchSpread of 0.1 gives a pitch between 0.9 and 1.1, so repeated bumps differ slightly.
    s.pitch = engine::Random::Range(1 - PitchSpread, 1 + PitchSpread);
    s.Play();
}

} // namespace BumpAndScrape

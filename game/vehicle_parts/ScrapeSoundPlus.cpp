/*
 * Loops one clip while a contact slides, with a volume that follows the size of the contact.
 * OnCollisionStay measures the size at each step, turns it into a volume between the configured
 * limits and applies the master volume, so the loudness changes while the loop runs. The source is
 * made at the first audible scrape and reused afterwards.
 */
#include "game/vehicle_parts/ScrapeSoundPlus.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace BumpAndScrape {

ENGINE_REGISTER(ScrapeSoundPlus) {
    t.Field("Clip", &ScrapeSoundPlus::Clip);
    t.Field("ScrapeMinSize", &ScrapeSoundPlus::ScrapeMinSize);
    t.Field("ScrapeMinVolume", &ScrapeSoundPlus::ScrapeMinVolume);
    t.Field("ScrapeMaxSize", &ScrapeSoundPlus::ScrapeMaxSize);
    t.Field("ScrapeMaxVolume", &ScrapeSoundPlus::ScrapeMaxVolume);
    t.Field("MinSideSpeed", &ScrapeSoundPlus::MinSideSpeed);
    t.Field("Volume", &ScrapeSoundPlus::Volume);
    t.Field("LastScrapeSize", &ScrapeSoundPlus::LastScrapeSize);
    t.Field("Source", &ScrapeSoundPlus::Source);
    t.Field("RB", &ScrapeSoundPlus::RB);
}

void ScrapeSoundPlus::Awake() { RB = GetComponent<engine::Rigidbody>(); }

void ScrapeSoundPlus::OnCollisionStay(const engine::Collision& collision) {
    if (!Clip || !CheckMat(OtherMaterial(collision))) return;
    if (SideSpeedSqr(collision) > MinSideSpeed * MinSideSpeed) {
        // Kept in a registered field even when the resulting volume is too low to play, so it
        // shows the last size measured during a slide.
        LastScrapeSize = ContactSize(collision);
        // Above the largest size the scrape stays at its loudest.
        const float volume = Mastered(CurveVolume(LastScrapeSize, ScrapeMinSize, ScrapeMinVolume, ScrapeMaxSize, ScrapeMaxVolume, true));
        if (volume < 0.01f) return;
        if (!Source) Source = AddLoopingSource(Clip);
        Volume = volume;
        Source->volume = volume;
        if (!Source->isPlaying()) Source->Play();
    } else if (engine::AudioSource* s = Source.get(); s && s->isPlaying()) {
        s->Stop();
    }
}

void ScrapeSoundPlus::OnCollisionExit(const engine::Collision&) {
    if (engine::AudioSource* s = Source.get(); s && s->isPlaying()) s->Stop();
}

} // namespace BumpAndScrape

/*
 * Chooses between two looping sounds on every physics step of a sliding contact. OnCollisionStay
 * works out the sliding speed and the speed of the contact point, sets IsScraping or IsRolling,
 * and passes both flags to Loop, which starts one source and stops the other. Sources are made on
 * first use and kept after stopping, so later contacts reuse them.
 */
#include "game/vehicle_parts/ScrapeOrRollSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace BumpAndScrape {

ENGINE_REGISTER(ScrapeOrRollSound) {
    t.Field("ScrapeClip", &ScrapeOrRollSound::ScrapeClip);
    t.Field("ScrapeClipVolume", &ScrapeOrRollSound::ScrapeClipVolume);
    t.Field("RollClip", &ScrapeOrRollSound::RollClip);
    t.Field("RollClipVolume", &ScrapeOrRollSound::RollClipVolume);
    t.Field("MinSideSpeed", &ScrapeOrRollSound::MinSideSpeed);
    t.Field("Volume", &ScrapeOrRollSound::Volume);
    t.Field("ScrapeSource", &ScrapeOrRollSound::ScrapeSource);
    t.Field("RollSource", &ScrapeOrRollSound::RollSource);
    t.Field("ContactSpeed", &ScrapeOrRollSound::ContactSpeed);
    t.Field("ContactPoint", &ScrapeOrRollSound::ContactPoint);
    t.Field("RB", &ScrapeOrRollSound::RB);
    t.Field("IsScraping", &ScrapeOrRollSound::IsScraping);
    t.Field("IsRolling", &ScrapeOrRollSound::IsRolling);
}

void ScrapeOrRollSound::Awake() { RB = GetComponent<engine::Rigidbody>(); }

void ScrapeOrRollSound::Loop(bool on, engine::Ref<engine::AudioSource>& source, const std::shared_ptr<engine::AudioClip>& clip,
                             float clipVolume) {
    if (!on) {
        if (engine::AudioSource* s = source.get(); s && s->isPlaying()) s->Stop();
        return;
    }
    const float volume = Mastered(clipVolume);
    // Checked before the source is made, so a sound too quiet to hear never creates one.
    if (volume < 0.01f) return;
    if (!source) source = AddLoopingSource(clip);
    Volume = volume;
    source->volume = volume;
    if (!source->isPlaying()) source->Play();
}

void ScrapeOrRollSound::OnCollisionStay(const engine::Collision& collision) {
    if (!ScrapeClip || !RollClip || !CheckMat(OtherMaterial(collision))) return;
    IsScraping = IsRolling = false;
    // Both sides are squares, which spares a square root: the default 0.1 m/s compares as 0.01.
    if (SideSpeedSqr(collision) > MinSideSpeed * MinSideSpeed) {
        IsScraping = true;
        if (const engine::Rigidbody* rb = RB.get(); rb && !collision.contacts.empty()) {
            // Moves the point by one physics step of travel: at 10 m/s with a 0.02 s step, 0.2 m
            // ahead.
            ContactPoint = collision.contacts.front().point + rb->velocity() * engine::Time::fixedDeltaTime();
            ContactSpeed = rb->GetPointVelocity(ContactPoint);
            if (const engine::Rigidbody* other = collision.rigidbody.get()) ContactSpeed -= other->GetPointVelocity(ContactPoint);
            // On a rolling body the spin cancels the travel at the contact point, so little speed
            // is left there. Without a body or contact points this test is skipped and the slide
            // counts as a scrape.
            if (ContactSpeed.sqrMagnitude() < 1) {
                IsScraping = false;
                IsRolling = true;
            }
        }
    }
    Loop(IsRolling, RollSource, RollClip, RollClipVolume);
    Loop(IsScraping, ScrapeSource, ScrapeClip, ScrapeClipVolume);
}

void ScrapeOrRollSound::OnCollisionExit(const engine::Collision&) {
    Loop(false, ScrapeSource, ScrapeClip, ScrapeClipVolume);
    Loop(false, RollSource, RollClip, RollClipVolume);
}

} // namespace BumpAndScrape

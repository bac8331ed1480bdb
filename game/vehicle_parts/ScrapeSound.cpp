/*
 * Plays a clip again and again while a contact slides fast enough. Each contact step checks the
 * material, the sliding speed and the volume, then asks SourceFor for a source: a voice borrowed
 * from the car's pool, or a source made once on this object when there is no pool above it. A slow
 * slide, the end of the contact and disabling all go through StopSound, which hands a borrowed
 * voice back.
 */
#include "game/vehicle_parts/ScrapeSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collision.h"
#include "game/vehicle_parts/ScrapeVoices.h"
#include "packages/carkit/CarKitSettings.h"

namespace BumpAndScrape {

ENGINE_REGISTER(ScrapeSound) {
    t.Field("Clip", &ScrapeSound::Clip);
    t.Field("ClipVolume", &ScrapeSound::ClipVolume);
    t.Field("MinSideSpeed", &ScrapeSound::MinSideSpeed);
    t.Field("Volume", &ScrapeSound::Volume);
    t.Field("Source", &ScrapeSound::Source);
}

engine::AudioSource* ScrapeSound::SourceFor(const engine::Collision& collision) {
    // The search runs once, at the first audible slide, and its result is kept even when nothing
    // is found; a pool added later goes unnoticed.
    if (!lookedForPool_) {
        pool_ = GetComponentInParent<ScrapeVoices>(true);
        lookedForPool_ = true;
    }
    if (ScrapeVoices* pool = pool_.get()) {
        engine::AudioSource* s = pool->Borrow(*this);
        if (!s) return nullptr;  // every voice of the car scrapes already
        // A newly borrowed voice may still carry another sound's clip and settings, so they are
        // set again. While the loan lasts, Source matches and this is skipped.
        if (s != Source.get()) {
            s->clip = Clip;
            SetAudioSettings(*s);
            s->outputAudioMixerGroup = carkit::CarKitSettings::Instance().audioMixer;
            Source = s;
        }
        // A pooled voice sits on its own child object, so it has to follow the contact at every
        // step.
        s->transform()->SetPosition(collision.contacts.empty() ? transform()->position() : collision.contacts.front().point);
        return s;
    }
    if (!Source) {
        auto* s = gameObject()->AddComponent<engine::AudioSource>();
        s->loop = false;
        s->playOnAwake = false;
        s->maxDistance = 30;
        s->spatialBlend = 1;
        s->dopplerLevel = 0;
        s->rolloffMode = engine::AudioSource::RolloffMode::Linear;
        s->clip = Clip;
        SetAudioSettings(*s);
        s->outputAudioMixerGroup = carkit::CarKitSettings::Instance().audioMixer;
        Source = s;
    }
    return Source.get();
}

void ScrapeSound::StopSound() {
    if (ScrapeVoices* pool = pool_.get()) {
        pool->GiveBack(*this);
        // The voice may go to another sound next. Forgetting it here also makes the next loan set
        // it up afresh.
        Source.Reset();
        return;
    }
    if (engine::AudioSource* s = Source.get(); s && s->isPlaying()) s->Stop();
}

void ScrapeSound::PublicOnCollisionStay(const engine::Collision& collision) {
    if (!Clip || !CheckMat(OtherMaterial(collision))) return;
    if (SideSpeedSqr(collision) > MinSideSpeed * MinSideSpeed) {
        const float volume = Mastered(ClipVolume);
        if (volume < 0.01f) return;
        engine::AudioSource* s = SourceFor(collision);
        if (!s) return;
        Volume = volume;
        s->volume = volume;
        if (!s->isPlaying()) s->Play();  // the clip restarts each time it ends while the slide goes on
    } else {
        StopSound();
    }
}

void ScrapeSound::PublicOnCollisionExit(const engine::Collision&) { StopSound(); }
void ScrapeSound::OnCollisionStay(const engine::Collision& collision) { PublicOnCollisionStay(collision); }
void ScrapeSound::OnCollisionExit(const engine::Collision& collision) { PublicOnCollisionExit(collision); }
// A sound disabled in the middle of a slide would otherwise keep its voice from the other sounds
// of the car.
void ScrapeSound::OnDisable() { StopSound(); }

} // namespace BumpAndScrape

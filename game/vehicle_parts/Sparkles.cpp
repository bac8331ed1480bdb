/*
 * Turns the contacts of a car into sparks, bump sounds and crash reports for the stunt score.
 * Awake builds the sound components and the holder for the spark emitters, and Update runs the
 * timers that the contact methods check. Node impulses are summed in AddNodeImpulse and reported
 * later by Update, while a body hit is reported at once by OnCollisionEnter. Both routes share
 * crashCD and crashDiminishing, so a report by one holds back the other.
 */
#include "game/vehicle_parts/Sparkles.h"

#include <cstddef>

#include "engine/assets/AssetCodec.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "game/modes/StuntScoreCanvas.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
#include "game/vehicle_parts/BumpSoundMulti.h"
#include "game/vehicle_parts/ScrapeSound.h"
#include "game/vehicle_parts/ScrapeVoices.h"
#include "packages/carkit/CarKitSettings.h"
#include "packages/vehicle/VehicleController.h"

using engine::ParticleSystem;
using engine::Ref;

ENGINE_REGISTER(Sparkles) {
    t.Field("maximumContactSparkle", &Sparkles::maximumContactSparkle);
    t.Field("allContactParticles", &Sparkles::allContactParticles);
    t.Field("glassSound", &Sparkles::glassSound);
    t.Field("scrapeSound", &Sparkles::scrapeSound);
    t.Field("isOff", &Sparkles::isOff);
    t.Field("minCrashDistance", &Sparkles::minCrashDistance);
    t.Field("minSwayDistance", &Sparkles::minSwayDistance);
    t.Field("bumpReady", &Sparkles::bumpReady);
    t.Field("bumpCD", &Sparkles::bumpCD);
    t.Field("crashCD", &Sparkles::crashCD);
    t.Field("crashDiminishing", &Sparkles::crashDiminishing);
}

void Sparkles::Awake() {
    bumpSounds.clear();
    std::shared_ptr<CrashSounds> catalogue = GameData::CrashSounds();
    if (catalogue)
        for (const std::string& path : catalogue->crashSounds) bumpSounds.push_back(engine::Resources::Load<engine::AudioClip>(path));

    // Needed before any contact: FillPool puts its emitters under this object and makes none
    // without it.
    engine::SceneObject* holder = engine::SceneObject::Create("All Contact Particles", transform());
    allContactParticles = holder;

    auto* multi = gameObject()->AddComponent<BumpAndScrape::BumpSoundMulti>();
    // Without a catalogue bumpSounds is empty, so the loop never reaches the null pointer.
    for (std::size_t i = 0; i < bumpSounds.size(); ++i) {
        BumpAndScrape::BumpSoundMulti::ClipData entry;
        entry.Clip = bumpSounds[i];
        entry.Volume = 0.3f;
        // Sizes belong to clips by index: with 5 clips and 3 sizes, clips 3 and 4 keep the default
        // range of ClipData.
        if (i < catalogue->sizes.size()) {
            entry.MinSize = catalogue->sizes[i].min;
            entry.MaxSize = catalogue->sizes[i].max;
        }
        multi->Clips.push_back(entry);
    }
    if (catalogue) {
        multi->BumpMinSize = catalogue->bumpCurve.minSize;
        multi->BumpMinVolume = catalogue->bumpCurve.minVolume;
        multi->BumpMaxSize = catalogue->bumpCurve.maxSize;
        multi->BumpMaxVolume = catalogue->bumpCurve.maxVolume;
    }
    bumps = multi;

    // The car's scrape voices, shared by the scrape sounds of its nodes and body.
    if (!GetComponent<BumpAndScrape::ScrapeVoices>()) gameObject()->AddComponent<BumpAndScrape::ScrapeVoices>();
    BumpAndScrape::ScrapeSound* own = GetComponent<BumpAndScrape::ScrapeSound>();
    // A scrape sound already on the body keeps its own volume and threshold; only its clip is
    // replaced below.
    if (!own) {
        own = gameObject()->AddComponent<BumpAndScrape::ScrapeSound>();
        own->ClipVolume = 0.01f;
        own->MinSideSpeed = 5;
    }
    own->Clip = scrapeSound;
    scrape = own;
    myVehicle = GetComponent<vehicle::VehicleController>();

    // Room for the car's own effects now (glass showers, smoke and flame wait switched off until
    // the crash), so a crash only reuses it.
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) ps->ReserveRoom();
}

void Sparkles::Update() {
    const float dt = engine::Time::deltaTime();
    if (!bumpReady) {
        bumpCD -= dt;
        if (bumpCD <= 0) bumpReady = true;
    }
    // Runs on below zero, since a new crash needs a value under 0. It starts at 0, so no crash
    // counts before the first Update.
    crashCD -= dt;
    // Recovers by 1 per second, so the 0.1 taken by one hit is back after 0.1 s.
    crashDiminishing = std::min(1.0f, crashDiminishing + dt);
    // The 0.1 s window is over. A lone crash that opened at factor 1 fell to 0.9 and is back at 1
    // by now, so a summed impulse of 10000 reports 2. Closing it in the same call that takes
    // crashCD below 0 keeps a body hit from reporting while a node crash is open.
    if (nodeCrashOpen && crashCD < 0) {
        nodeCrashOpen = false;
        if (StuntScoreCanvas* score = StuntScoreCanvas::Instance.get())
            score->GetCrash(crashDiminishing * nodeCrashImpulse.magnitude() / 5000.0f, myVehicle.get());
    }
}

void Sparkles::AddNodeImpulse(const engine::Collision& collision, bool began) {
    if (!nodeCrashOpen) {
        // Only a fresh contact opens a crash; a car resting or sliding on its nodes does not. Once
        // open, persisting contacts add their impulse too.
        if (!began || crashCD >= 0) return;
        nodeCrashOpen = true;
        nodeCrashImpulse = engine::Vector3::zero();
        crashCD = 0.1f;
        crashDiminishing = std::max(0.0f, crashDiminishing - 0.1f);
    }
    nodeCrashImpulse += collision.impulse;
}

bool Sparkles::EffectsOn() const { return !isOff && carkit::CarKitSettings::Instance().useParticleEffects; }

void Sparkles::FillPool(const engine::Template& effect, std::vector<Ref<ParticleSystem>>& pool) {
    engine::SceneObject* holder = allContactParticles.get();
    if (!holder) return;
    for (int i = 0; i < maximumContactSparkle; ++i) {
        engine::SceneObject* copy = engine::SceneObject::Instantiate(effect, transform()->position(), engine::Quaternion::identity(),
                                                                     holder->transform());
        if (auto* ps = copy->GetComponent<ParticleSystem>()) {
            // Keeps a new copy from throwing sparks at the car's position before a contact has
            // placed it.
            ps->emission.enabled = false;
            pool.emplace_back(ps);
        }
    }
}

void Sparkles::OnCollEnter(const engine::Collision& collision) {
    if (!EffectsOn() || collision.contacts.empty()) return;
    if (collision.relativeVelocity.magnitude() < 1) return;
    const carkit::CarKitSettings& kit = carkit::CarKitSettings::Instance();
    if (kit.contactParticles && contactSparkeList.empty()) FillPool(*kit.contactParticles, contactSparkeList);
    for (const Ref<ParticleSystem>& ref : contactSparkeList) {
        ParticleSystem* ps = ref.get();
        // A playing emitter is still busy with an earlier contact. When all of them are, this
        // contact gets no sparks.
        if (!ps || ps->isPlaying()) continue;
        ps->transform()->SetPosition(collision.contacts.front().point);
        // 100 particles per second for each 500 of impulse: an impulse of 1000 gives 200.
        ps->emission.rateOverTimeMultiplier = collision.impulse.magnitude() / 500.0f * 100.0f;
        ps->emission.enabled = true;
        ps->Play();
        return;  // one emitter per contact
    }
}

void Sparkles::CallBump(const engine::Collision& collision) {
    const SessionData* session = SessionData::Instance.get();
    const bool inMenu = session && session->CurrentGameState == SessionData::GameStates::Menu;
    // In the menu no bump sounds, yet each contact restarts the cooldown, so a contact just before
    // leaving it still mutes the first 0.25 s afterwards. Without a session the car counts as
    // being in play.
    if (!inMenu) {
        if (!bumpReady) return;
        if (BumpAndScrape::BumpSoundMulti* b = bumps.get()) b->PublicOnCollisionEnter(collision);
    }
    bumpReady = false;
    bumpCD = 0.25f;
}

void Sparkles::OnCollStay(const engine::Collision& collision) {
    if (isOff) return;
    if (!collision.contacts.empty() && collision.relativeVelocity.magnitude() >= 1) {
        if (!EffectsOn()) return;
        const carkit::CarKitSettings& kit = carkit::CarKitSettings::Instance();
        // Filled once, so the surface of the first scrape decides the effect for all later ones; a
        // surface with no effect of its own gets the general scratch particles.
        if (kit.scratchParticles && scratchSparkeList.empty()) {
            const engine::Collider* other = collision.collider.get();
            std::shared_ptr<engine::Template> effect = other ? kit.GroundParticlesFor(other->sharedMaterial().get()) : nullptr;
            FillPool(effect ? *effect : *kit.scratchParticles, scratchSparkeList);
        }
        const float rate = collision.relativeVelocity.magnitude() * 100.0f;
        // Contact point k uses emitter k: with 8 points and 5 emitters, the last three give no
        // sparks. An emitter already playing keeps its place and rate.
        for (std::size_t k = 0; k < collision.contacts.size() && k < scratchSparkeList.size(); ++k) {
            ParticleSystem* ps = scratchSparkeList[k].get();
            if (!ps || ps->isPlaying()) continue;
            ps->transform()->SetPosition(collision.contacts[k].point);
            ps->emission.enabled = true;
            ps->emission.rateOverTimeMultiplier = rate;
            ps->Play();
        }
    } else {
        for (const Ref<ParticleSystem>& ref : scratchSparkeList)
            if (ParticleSystem* ps = ref.get()) ps->emission.enabled = false;
    }
}

// The pool is shared by all nodes, so one node's ending contact stops the sparks of the others
// too; their next OnCollStay can start them again. Stop matters because OnCollStay passes over
// emitters that still play.
void Sparkles::OnCollExit() {
    if (isOff) return;
    for (const Ref<ParticleSystem>& ref : scratchSparkeList) {
        if (ParticleSystem* ps = ref.get()) {
            ps->emission.enabled = false;
            ps->Stop();
        }
    }
}

void Sparkles::OnCollisionEnter(const engine::Collision& collision) {
    // Every body hit lowers the factor, reported or not, so a burst of hits weakens the next
    // report. From 1, an impulse of 5000 reports 0.9.
    crashDiminishing = std::max(0.0f, crashDiminishing - 0.1f);
    StuntScoreCanvas* score = StuntScoreCanvas::Instance.get();
    if (score && crashCD < 0) {
        crashCD = 0.1f;
        score->GetCrash(crashDiminishing * collision.impulse.magnitude() / 5000.0f, myVehicle.get());
    }
}

void Sparkles::OnCollisionStay(const engine::Collision&) {
    // Passes strength 0 and leaves crashCD and crashDiminishing alone, so a long slide on the body
    // does not delay or weaken the next real crash.
    if (StuntScoreCanvas* score = StuntScoreCanvas::Instance.get()) score->GetCrash(0, myVehicle.get());
}

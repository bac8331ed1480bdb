#include "game/vehicle_parts/Sparkles.h"

#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"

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

// The spark pools, the bump and scrape sounds and the crash score feed come with the car's
// effects (particle systems, crash sounds and the stunt score); until then a contact handed in
// here has no visible or audible effect.
void Sparkles::OnCollEnter(const engine::Collision&) {}
void Sparkles::CallBump(const engine::Collision&) {}
void Sparkles::OnCollStay(const engine::Collision&) {}
void Sparkles::OnCollExit() {}

/*
 * Publishes the scene's particle holder through Instance; a destroyed holder clears it only while
 * it still points to itself.
 */
#include "game/vehicle_parts/ParticlesTmp.h"

#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"

engine::Ref<ParticlesTmp> ParticlesTmp::Instance;

ENGINE_REGISTER(ParticlesTmp) { t.Field("particleTemplate", &ParticlesTmp::particleTemplate); }

void ParticlesTmp::Awake() { Instance = this; }

void ParticlesTmp::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

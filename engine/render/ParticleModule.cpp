#include "engine/render/ParticleModule.h"

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

void ParticleModule::OnAfterLateUpdate() {
    const float dt = Time::deltaTime();
    const float real = Time::unscaledDeltaTime();
    // Simulate may not add or remove systems, so the list is stable during the walk.
    for (ParticleSystem* ps : ParticleSystem::liveSystems()) ps->Simulate(ps->main.useUnscaledTime ? real : dt);
}

} // namespace engine

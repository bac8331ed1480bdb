/*
 * Holds one settings object for the whole process, created on first use and overwritten in place
 * on reset, so references from Get stay valid.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Light.h"

namespace engine {

RenderSettings::State& RenderSettings::Get() {
    static State s;
    return s;
}

void RenderSettings::ResetToDefaults() { Get() = State{}; }

Light* RenderSettings::ActiveSun() {
    // A disabled choice falls through to the search below.
    if (Light* l = Get().sun.get(); l && l->isActiveAndEnabled()) return l;
    for (Light* l : Light::enabledLights())
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

} // namespace engine

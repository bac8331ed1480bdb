/*
 * Maps a quality level to a full set of renderer limits by changing the struct's defaults where
 * the level differs.
 */
#include "engine/render/RenderQuality.h"

#include <algorithm>

namespace engine {

RenderQuality RenderQuality::ForLevel(int level) {
    RenderQuality q;
    // Level 7 acts as 3 and -1 as 0. Levels 2 and 3 keep the default scale, particle share and
    // light count.
    switch (std::clamp(level, 0, 3)) {
    case 0:
        q.renderScale = 0.7f;
        q.particleBudget = 0.25f;
        q.maxPointLights = 1;
        break;
    case 1:
        q.renderScale = 0.85f;
        q.particleBudget = 0.5f;
        q.maxPointLights = 2;
        break;
    case 2:
        q.shadows = true;
        q.shadowMapSize = 1024;
        q.shadowDistance = 50.0f;
        q.postProcessing = true;
        break;
    default:
        q.shadows = true;
        q.shadowMapSize = 2048;
        q.shadowDistance = 80.0f;
        q.softShadows = true;
        q.postProcessing = true;
        break;
    }
    return q;
}

} // namespace engine

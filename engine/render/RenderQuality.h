#pragma once

namespace engine {

// What one graphics quality level (0 "min" .. 3 "ultra") turns on in the renderer.
struct RenderQuality {
    bool shadows = false;
    int shadowMapSize = 1024;      // texels per side
    float shadowDistance = 60.0f;  // metres from the camera that receive sun shadows
    bool softShadows = false;      // wider filtering of shadow edges
    bool postProcessing = false;   // bloom and tone mapping (when the camera has a volume)
    float renderScale = 1.0f;      // scene resolution relative to the target, (0, 1]
    float particleBudget = 1.0f;   // share of each particle system's maximum that may live
    int maxPointLights = 4;        // point and spot lights per frame

    // The settings of a level (clamped to 0..3).
    static RenderQuality ForLevel(int level);
};

} // namespace engine

#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {

class Light;

// Scene-wide lighting and background: the ambient light (a sky / horizon / ground gradient), the
// sky drawn behind cameras that clear to the skybox, the sun, and distance fog.
// Colours are sRGB as authored. Main thread only; reset to the defaults by ResetToDefaults.
class RenderSettings {
public:
    struct State {
        Color ambientSkyColor{0.55f, 0.65f, 0.80f, 1.0f};
        Color ambientEquatorColor{0.50f, 0.52f, 0.55f, 1.0f};
        Color ambientGroundColor{0.30f, 0.28f, 0.25f, 1.0f};
        float ambientIntensity = 1.0f;
        // Sky drawn by cameras clearing to the skybox: zenith, horizon and below the horizon.
        Color skyTopColor{0.25f, 0.45f, 0.80f, 1.0f};
        Color skyHorizonColor{0.75f, 0.83f, 0.92f, 1.0f};
        Color skyGroundColor{0.40f, 0.38f, 0.36f, 1.0f};
        float sunDiscSize = 0.03f;  // radians; 0 hides the disc
        bool fog = false;
        Color fogColor{0.70f, 0.78f, 0.88f, 1.0f};
        float fogStartDistance = 100.0f;  // metres
        float fogEndDistance = 800.0f;
        // Light used as the sun; the first enabled directional light when empty.
        Ref<Light> sun;
    };

    static State& Get();
    static void ResetToDefaults();
    // The sun in force: `sun` when enabled, else the first enabled directional light, else null.
    static Light* ActiveSun();
};

} // namespace engine

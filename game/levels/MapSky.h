#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
class Light;
}

// A map's sky and air: sky and ambient colours, the sun and distance fog, put into the renderer's
// scene settings while the component is enabled.
class MapSky : public engine::Behaviour {
    ENGINE_COMPONENT(MapSky, engine::Behaviour)
public:
    engine::Color skyTopColor{0.25f, 0.45f, 0.80f, 1};
    engine::Color skyHorizonColor{0.75f, 0.83f, 0.92f, 1};
    engine::Color skyGroundColor{0.40f, 0.38f, 0.36f, 1};
    engine::Color ambientSkyColor{0.55f, 0.65f, 0.80f, 1};
    engine::Color ambientEquatorColor{0.50f, 0.52f, 0.55f, 1};
    engine::Color ambientGroundColor{0.30f, 0.28f, 0.25f, 1};
    float ambientIntensity = 1;
    bool fog = true;
    engine::Color fogColor{0.70f, 0.78f, 0.88f, 1};
    float fogStartDistance = 150;  // m
    float fogEndDistance = 900;    // m
    engine::Ref<engine::Light> sun;

    void OnEnable() override;
};

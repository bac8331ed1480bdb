#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

// The loading screen's picture and bar: when shown the bar starts at 0.2 and creeps up by a
// third per second of game time until just above 0.9, so a long load never looks frozen.
class LoadingImageSelector : public engine::Behaviour {
    ENGINE_COMPONENT(LoadingImageSelector, engine::Behaviour)
public:
    // Shows the current car's picture (left as it is when the catalogue has none).
    engine::Ref<engine::Image> img;
    engine::Ref<engine::Image> fill;

    void OnEnable() override;
    void Update() override;
};

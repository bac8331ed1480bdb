#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

// The boot splash: a copy of the menu canvas in its loading state (it applies no settings), and
// the preset's splash picture in its own image when there is one.
class SplashScreen : public engine::Behaviour {
    ENGINE_COMPONENT(SplashScreen, engine::Behaviour)
public:
    engine::Ref<engine::Image> image;
    void Start() override;
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// Holder of the HUD's get-in-car button reference; no behaviour of its own.
class HUDPopup : public engine::Behaviour {
    ENGINE_COMPONENT(HUDPopup, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> btnInCar;
};

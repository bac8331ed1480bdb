#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
class SceneObject;
}

// The garage looks of a car list entry: selected and unselected frames, the lock icon and the
// experience lock panel with its progress.
class CarGarage : public engine::Behaviour {
    ENGINE_COMPONENT(CarGarage, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> carSelected;
    engine::Ref<engine::SceneObject> carUnselected;
    engine::Ref<engine::SceneObject> iconLock;
    engine::Ref<engine::SceneObject> lockedExp;
    engine::Ref<engine::Text> textExp;
    engine::Ref<engine::Image> fillExp;

    // Shows the selected look (true) or the unselected one.
    void SetSelection(bool selected);
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

class CarColorSelector;

// One paint swatch of the colour picker. A tap chooses its colour.
class CarColorItem : public engine::Behaviour {
    ENGINE_COMPONENT(CarColorItem, engine::Behaviour)
public:
    int index = 0;  // colour catalogue index
    engine::Ref<engine::Image> portrait;  // tinted with the colour
    engine::Ref<CarColorSelector> colorSelector;

    void SelectColor();
};

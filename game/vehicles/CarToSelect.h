#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// One entry of a car list: the catalogue car it stands for, its icon and name. A tap selects it.
class CarToSelect : public engine::Behaviour {
    ENGINE_COMPONENT(CarToSelect, engine::Behaviour)
public:
    int index = 0;  // catalogue index
    engine::Ref<engine::Image> portrait;
    engine::Ref<engine::Text> myName;

    // Selects this car on the live car list.
    void SelectMe();
};

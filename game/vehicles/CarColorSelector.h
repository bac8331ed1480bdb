#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

class CarColorItem;

// The paint colour picker: one swatch per catalogue colour (swatches beyond the catalogue are
// hidden), a frame on the chosen one; the choice is stored per car and repaints the showroom car.
class CarColorSelector : public engine::Behaviour {
    ENGINE_COMPONENT(CarColorSelector, engine::Behaviour)
public:
    std::vector<engine::Ref<CarColorItem>> colorsItems;
    engine::Ref<engine::RectTransform> selector;

    void Awake() override;
    // Chooses colour `index` for the session's car: stored under "Car<car>_Color"; an index
    // outside the catalogue is logged and ignored.
    void SelectColor(int index);
};

/*
 * Ties the swatches to the colour catalogue and applies a chosen colour. Awake gives each usable
 * swatch its index, its tint and a link back here; a tap, or CarSelector::SelectCar, then calls
 * SelectColor, which updates the session, the frame, the stored choice and the showroom car in
 * turn.
 */
#include "game/vehicles/CarColorSelector.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "game/vehicles/CarColorItem.h"
#include "game/vehicles/GarageSpawn.h"

ENGINE_REGISTER(CarColorSelector) {
    t.Field("colorsItems", &CarColorSelector::colorsItems);
    t.Field("selector", &CarColorSelector::selector);
}

void CarColorSelector::Awake() {
    const auto& colors = GameData::carColorInfos();
    for (std::size_t k = 0; k < colorsItems.size(); ++k) {
        CarColorItem* item = colorsItems[k].get();
        // The list position is the catalogue index, so a null swatch is skipped without shifting
        // the later ones.
        if (!item) continue;
        // A swatch without a colour of its own is hidden rather than read past the catalogue.
        if (k >= colors.size() || !colors[k]) {
            item->gameObject()->SetActive(false);
            continue;
        }
        item->index = static_cast<int>(k);
        if (item->portrait) item->portrait->color = colors[k]->color;
        item->colorSelector = this;
    }
    if (colorsItems.size() > colors.size())
        engine::Log::Warning("CarColorSelector: ", colorsItems.size(), " swatches for ", colors.size(), " colours; the extra ones are hidden");
}

void CarColorSelector::SelectColor(int index) {
    const auto& colors = GameData::carColorInfos();
    if (index < 0 || index >= static_cast<int>(colors.size())) {
        engine::Log::Warning("CarColorSelector: no colour ", index, " in the catalogue");
        return;
    }
    SessionData* session = SessionData::Instance.get();
    if (session) session->currentColor = index;
    // A catalogue colour without a swatch is still chosen and stored; only the frame stays where
    // it is.
    if (engine::RectTransform* frame = selector.get(); frame && static_cast<std::size_t>(index) < colorsItems.size() && colorsItems[static_cast<std::size_t>(index)]) {
        frame->transform()->SetParent(colorsItems[static_cast<std::size_t>(index)]->transform(), false);
        frame->gameObject()->SetActive(true);
        frame->SetAnchoredPosition({0, 0});
    }
    // Stored before the repaint, so a repaint that reads the stored colour gets the new one.
    PrefsSaver::SetInt(GameConstants::CarColorKey(session ? session->currentCar : GameData::CurrentCar()), index);
    if (GarageSpawn* spawn = GarageSpawn::Instance.get()) spawn->RepaintCurrent();
}

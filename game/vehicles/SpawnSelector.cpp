/*
 * Builds the map screen's grid and carries the chosen spawn point into the session. Awake makes
 * one SpawnToSelect entry per spawn icon of each map in the preset; Start then picks the session's
 * last point, or the first one. SelectSpawn writes currentScene and currentSpawn and refreshes the
 * preview. Both buttons run their action through BeamCanvas::Gate, and the action opens the next
 * screen according to the popups that the canvas holds and, for driving, its fromGarage flag.
 */
#include "game/vehicles/SpawnSelector.h"

#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Sprite.h"
#include "game/cameras/CameraManager.h"
#include "game/state/GameData.h"
#include "game/state/PublishPreset.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicles/CarSelector.h"
#include "game/vehicles/SpawnToSelect.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/services/AnalyticsManager.h"

using engine::SceneObject;
using localization::LocalizationTable;

ENGINE_REGISTER(SpawnSelector) {
    t.Field("spawnEntryTemplate", &SpawnSelector::spawnEntryTemplate);
    t.Field("spawnContainer", &SpawnSelector::spawnContainer);
    t.Field("selector", &SpawnSelector::selector);
    t.Field("selectorText", &SpawnSelector::selectorText);
    t.Field("selectorCollected", &SpawnSelector::selectorCollected);
    t.Field("img", &SpawnSelector::img);
    t.Field("desc", &SpawnSelector::desc);
    t.Field("txtCollected", &SpawnSelector::txtCollected);
    t.Method("ButtonBack", &SpawnSelector::ButtonBack);
    t.Method("ButtonDrive", &SpawnSelector::ButtonDrive);
    t.Method("RefreshCollectables", &SpawnSelector::RefreshCollectables);
}

std::string SpawnSelector::PointName(const SceneInfo& map, int j) {
    // Later steps override earlier ones. For j = 2 the name starts as the word for "point" + "
    // #3", becomes the map's description + " #3" if the table defines it, and a listed point name
    // then replaces the whole, number included.
    const std::string number = " #" + std::to_string(j + 1);
    std::string name = LocalizationTable::GetText("point") + number;
    if (!map.desc.empty() && LocalizationTable::IsDefined(map.desc)) name = LocalizationTable::GetText(map.desc) + number;
    // Point names are listed per map, by the point's index within its map.
    if (j >= 0 && j < static_cast<int>(map.spawnLocNames.size()) && !map.spawnLocNames[static_cast<std::size_t>(j)].empty())
        name = LocalizationTable::GetText(map.spawnLocNames[static_cast<std::size_t>(j)]);
    return name;
}

void SpawnSelector::Awake() {
    Instance = this;
    spawnsToSelect.clear();
    auto publisher = GameData::Publisher();
    // A missing publisher or preset leaves the list empty, and Start then selects nothing.
    const PublishPreset* preset = publisher && publisher->preset ? publisher->preset.get() : nullptr;
    int total = 0;
    if (preset)
        for (const SceneInfo& map : preset->scenes) total += static_cast<int>(map.sceneSpawnIcons.size());
    spawnsToSelect.reserve(static_cast<std::size_t>(total));
    if (preset && spawnEntryTemplate && spawnContainer) {
        for (const SceneInfo& map : preset->scenes) {
            // The icon list sets the number of points, and j restarts for each map: with maps of 3
            // and 2 icons, the fourth entry is index 0 of the second map. An entry is therefore
            // identified by sceneName and index together.
            for (int j = 0; j < static_cast<int>(map.sceneSpawnIcons.size()); ++j) {
                SceneObject* copy = SceneObject::Instantiate(*spawnEntryTemplate, spawnContainer->transform());
                copy->name = map.name + "_" + std::to_string(j);
                SpawnToSelect* entry = copy->GetComponent<SpawnToSelect>();
                if (!entry) continue;
                entry->index = j;
                entry->sceneName = map.name;
                if (entry->myName) entry->myName->text = PointName(map, j);
                if (engine::Image* icon = entry->portrait.get()) {
                    icon->sprite = engine::Resources::TryLoad<engine::Sprite>(map.sceneSpawnIcons[static_cast<std::size_t>(j)]);
                    // A point without a picture shows its name alone rather than a blank tile.
                    icon->gameObject()->SetActive(icon->sprite != nullptr);
                }
                spawnsToSelect.emplace_back(entry);
            }
        }
    }
    // The height follows the entries kept in the list, not the icon total counted above.
    if (spawnContainer) spawnContainer->SetSizeDelta({0, CarSelector::GridHeight(static_cast<int>(spawnsToSelect.size()))});
}

void SpawnSelector::Start() {
    RefreshCollectables();
    // The last choice of this session, or the first point.
    SpawnToSelect* pick = spawnsToSelect.empty() ? nullptr : spawnsToSelect.front().get();
    // Scene and index must both match, since indexes repeat from map to map. If two entries match,
    // the later one wins; if none does, the first entry stays picked and SelectSpawn writes it to
    // the session.
    if (SessionData* s = SessionData::Instance.get())
        for (const auto& e : spawnsToSelect)
            if (e && e->sceneName == s->currentScene && e->index == s->currentSpawn) pick = e.get();
    if (pick) SelectSpawn(pick);
}

void SpawnSelector::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

void SpawnSelector::RefreshCollectables() {
    // The maps carry no collectables yet: every area reads as found nowhere, and the overall
    // count stays hidden.
    if (txtCollected) txtCollected->gameObject()->SetActive(false);
}

void SpawnSelector::SelectSpawn(SpawnToSelect* entry) {
    if (!entry) return;
    if (SessionData* s = SessionData::Instance.get()) {
        s->currentScene = entry->sceneName;
        s->currentSpawn = entry->index;
    }
    if (selector) {
        selector->gameObject()->SetActive(true);
        // One selector frame serves the whole grid: it becomes a child of the chosen entry, and
        // the zero position then sets it on its anchor there.
        selector->transform()->SetParent(entry->transform(), false);
        selector->SetAnchoredPosition({0, 0});
    }
    // The name is copied from the entry's label, so preview and grid agree; an entry without a
    // label gives an empty text.
    const std::string name = entry->myName ? entry->myName->text : std::string();
    if (selectorText) selectorText->text = name;
    if (desc) desc->text = name;
    if (img) {
        img->sprite = entry->portrait ? entry->portrait->sprite : nullptr;
        // The preview picture is hidden when there is no sprite, just as Awake hides the entry's
        // own icon.
        img->gameObject()->SetActive(img->sprite != nullptr);
    }
    // The selected entry's own count (not the entry at the point's index in the whole list).
    if (selectorCollected) selectorCollected->text = entry->collected ? entry->collected->text : std::string();
}

void SpawnSelector::ButtonBack() {
    // The Ref is checked when the closure runs, in case the screen is gone by then; ButtonDrive
    // does the same.
    engine::Ref<SpawnSelector> self(this);
    BeamCanvas::Gate([self] {
        if (SpawnSelector* me = self.get()) me->BackAction();
    });
}

void SpawnSelector::ButtonDrive() {
    engine::Ref<SpawnSelector> self(this);
    BeamCanvas::Gate([self] {
        if (SpawnSelector* me = self.get()) me->DriveAction();
    });
}

void SpawnSelector::BackAction() {
    // The screen closes even when there is no canvas to open another one.
    gameObject()->SetActive(false);
    BeamCanvas* c = BeamCanvas::Instance.get();
    if (!c) return;
    // The mode choice, or the main menu (and its fly-through) when the canvas has none.
    if (c->popupModes) {
        c->popupModes->SetActive(true);
        return;
    }
    if (c->popupMain) c->popupMain->SetActive(true);
    if (CameraManager* cams = CameraManager::Instance.get()) cams->FlyCameraOn();
}

void SpawnSelector::DriveAction() {
    SessionData* s = SessionData::Instance.get();
    if (s) {
        // Set before another screen opens: GaragePopup::ButtonBack reads the mode to find its way
        // back to the map screen, and GaragePopup::ButtonDrive reads it to decide whether to
        // report the spawn point.
        s->CurrentMode = SessionData::Modes::Free;
        services::AnalyticsManager::SelectSpawnpoint(s->currentSpawn);
    }
    BeamCanvas* c = BeamCanvas::Instance.get();
    if (!c) return;
    if (c->popupSpawns) c->popupSpawns->SetActive(false);
    gameObject()->SetActive(false);
    // When the player didn't come from the garage, the car is still to be chosen, so the garage
    // opens now and its own drive button starts the ride.
    if (!c->fromGarage) {
        if (c->popupGarage) c->popupGarage->SetActive(true);
        return;
    }
    if (c->popupCars) {
        c->popupCars->SetActive(true);
        return;
    }
    // The car was chosen in the garage already: drive it.
    if (CarSelector* list = CarSelector::Instance.get()) list->DriveAction();
}

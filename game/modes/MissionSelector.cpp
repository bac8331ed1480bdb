/*
 * Builds the mission tiles from the missions data and keeps the detail panel in step with the
 * chosen one. Awake creates the tiles once; Start and later enables select the session's mission
 * and scroll to it. SelectMission writes the choice into SessionData, which ButtonDrive and the
 * scroll code read back, so the session is the shared state between them. Open, ButtonBack and
 * ButtonDrive swap popups inside the canvas's action gate.
 */
#include "game/modes/MissionSelector.h"

#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Sprite.h"
#include "game/modes/MissionFlow.h"
#include "game/modes/MissionToSelect.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/GamemodeSelector.h"
#include "game/state/NumberFormat.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/services/AdsManager.h"
#include "packages/services/AnalyticsManager.h"

using localization::LocalizationTable;

ENGINE_REGISTER(MissionSelector) {
    t.Field("tileTemplate", &MissionSelector::tileTemplate);
    t.Field("missionContainer", &MissionSelector::missionContainer);
    t.Field("selector", &MissionSelector::selector);
    t.Field("selectorText", &MissionSelector::selectorText);
    t.Field("img", &MissionSelector::img);
    t.Field("notes", &MissionSelector::notes);
    t.Field("rewards", &MissionSelector::rewards);
    t.Field("xpTexts", &MissionSelector::xpTexts);
    t.Field("missionMedals", &MissionSelector::missionMedals);
    t.Field("isReady", &MissionSelector::isReady);
    t.Field("scrollRect", &MissionSelector::scrollRect);
    t.Method("JumpScrollToCurrentMission", &MissionSelector::JumpScrollToCurrentMission);
    t.Method("Open", &MissionSelector::Open);
    t.Method("ButtonBack", &MissionSelector::ButtonBack);
    t.Method("ButtonDrive", &MissionSelector::ButtonDrive);
}

void MissionSelector::Awake() {
    Instance = this;
    for (std::size_t i = 0; i < missionMedals.size(); ++i)
        if (missionMedals[i]) missionMedals[i]->sprite = MissionFlow::RewardIcon(static_cast<int>(i));
    auto data = GameData::missionsData();
    const int count = data ? static_cast<int>(data->missions.size()) : 0;
    std::string firstScene;
    // Every tile gets the publisher preset's first scene; the name stays empty when there is no
    // publisher, preset or scene.
    if (auto publisher = GameData::Publisher(); publisher && publisher->preset && !publisher->preset->scenes.empty())
        firstScene = publisher->preset->scenes.front().name;
    missionsToSelect.clear();
    // A missing template or container ends the loop at once and leaves the list empty, so later
    // code works with zero tiles.
    for (int i = 0; i < count && tileTemplate && missionContainer; ++i) {
        engine::SceneObject* copy = engine::SceneObject::Instantiate(*tileTemplate, missionContainer->transform());
        copy->name = "Mission" + std::to_string(i);
        MissionToSelect* tile = copy->GetComponent<MissionToSelect>();
        // A copy without the tile component gets no list entry, so a position in missionsToSelect
        // need not equal the mission index. Lookups compare tile->index for that reason.
        if (!tile) continue;
        tile->index = i;
        if (tile->myName) tile->myName->text = LocalizationTable::GetText("mission") + " " + std::to_string(i + 1);
        tile->stars = PrefsSaver::GetInt(GameConstants::MissionStarsKey(i), 0);
        if (tile->rewardIcon) {
            tile->rewardIcon->gameObject()->SetActive(tile->stars > 0);
            // Icons are numbered from 0 and stars from 1: 2 stars show icon 1. With no stars the
            // icon is hidden, as there is no icon for index -1.
            if (tile->stars > 0) tile->rewardIcon->sprite = MissionFlow::RewardIcon(tile->stars - 1);
        }
        if (tile->portrait)
            tile->portrait->sprite = engine::Resources::TryLoad<engine::Sprite>(data->missions[static_cast<std::size_t>(i)].missionIcon);
        tile->sceneName = firstScene;
        missionsToSelect.emplace_back(tile);
    }
    if (missionContainer) {
        // Rounds up so a partly filled row gets its full height: 7 missions make 2 full rows plus
        // 1, which is 3 * 108 = 324, while 6 make 216.
        const int rows = count / kTilesPerRow + (count % kTilesPerRow ? 1 : 0);
        engine::Vector2 size = missionContainer->sizeDelta();
        size.y = static_cast<float>(rows) * kRowHeight;
        missionContainer->SetSizeDelta(size);
    }
}

void MissionSelector::Start() {
    // Set before the jump so that each later OnEnable repeats it.
    isReady = true;
    JumpScrollToCurrentMission();
}

void MissionSelector::OnEnable() {
    // An enable that comes before Start finds isReady false and leaves the first jump to Start.
    if (isReady) JumpScrollToCurrentMission();
}

void MissionSelector::OnDestroy() {
    // Clears the shared reference only if it still points here; another selector's Awake may have
    // taken it over.
    if (Instance.get() == this) Instance.Reset();
}

float MissionSelector::ScrollFor(int current, int count) {
    if (count <= 0) return 1;
    // Integer division finds the first tile of the row: mission 7 of 12 gives 3 * 2 = 6, so 1 -
    // 6/12 = 0.5. Missions 0 to 2 give 1, as does an empty list, which would otherwise divide by
    // zero.
    return 1.0f - static_cast<float>(kTilesPerRow * (current / kTilesPerRow)) / static_cast<float>(count);
}

void MissionSelector::JumpScrollToCurrentMission() {
    SessionData* s = SessionData::Instance.get();
    // Without a session, mission 0 is selected.
    const int current = s ? s->currentMission : 0;
    for (const auto& tile : missionsToSelect)
        if (tile && tile->index == current) SelectMission(tile.get());
    if (scrollRect) scrollRect->SetVerticalNormalizedPosition(ScrollFor(current, static_cast<int>(missionsToSelect.size())));
}

void MissionSelector::SelectMission(MissionToSelect* tile) {
    if (!tile) return;
    auto data = GameData::missionsData();
    // Leaves before the session or the panel is touched, so an index outside the data keeps the
    // previous choice intact.
    if (!data || tile->index < 0 || tile->index >= static_cast<int>(data->missions.size())) return;
    const MissionInfo& info = data->missions[static_cast<std::size_t>(tile->index)];
    if (SessionData* s = SessionData::Instance.get()) {
        s->currentScene = tile->sceneName;
        s->currentMission = tile->index;
    }
    if (selector) {
        // The frame moves under the chosen tile and so scrolls with it; zeroing the anchored
        // position then drops any offset left from the tile before.
        selector->transform()->SetParent(tile->transform(), false);
        selector->SetAnchoredPosition({0, 0});
    }
    if (selectorText && tile->myName) selectorText->text = tile->myName->text;
    if (img && tile->portrait) img->sprite = tile->portrait->sprite;
    // All lines are hidden first because missions differ in goal count: going from 3 goals to 1
    // would otherwise leave two old lines showing.
    for (const auto& n : notes)
        if (n) n->gameObject()->SetActive(false);
    // The shorter of the two lists sets the limit, so goals beyond the available text lines are
    // not shown.
    for (std::size_t i = 0; i < notes.size() && i < info.targets.size(); ++i)
        if (engine::Text* n = notes[i].get()) {
            n->gameObject()->SetActive(true);
            const MissionTargetInfo& goal = info.targets[i];
            n->text = LocalizationTable::GetText(goal.wordID);
            // The goal's target as the end screen counts it, with its unit: "Distance flown: 150 m".
            if (goal.target > 0) {
                n->text += ": " + NumberFormat::Whole(goal.target);
                if (!goal.unit.empty()) n->text += " " + LocalizationTable::GetText(goal.unit);
            }
        }
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        engine::Text* r = rewards[i].get();
        if (!r) continue;
        // With 1 star, row 0 reads "OK", row 1 shows RewardFor(1, 2) and row 2 RewardFor(1, 3). A
        // row beyond the mission's tiers is emptied, which also wipes the text of the mission
        // selected before.
        const bool earned = static_cast<int>(i) < tile->stars;
        // As the start page: what finishing with i + 1 stars pays, the tiers not won yet added up.
        r->text = earned ? "OK" : (i < info.rewards.size() ? NumberFormat::Whole(info.RewardFor(tile->stars, static_cast<int>(i) + 1)) : "");
        if (i < xpTexts.size() && xpTexts[i]) xpTexts[i]->SetActive(!earned);
    }
}

void MissionSelector::Open() {
    engine::Ref<MissionSelector> self(this);
    BeamCanvas::Gate([self] {
        if (BeamCanvas* canvas = BeamCanvas::Instance.get()) {
            if (canvas->popupMain) canvas->popupMain->SetActive(false);
            if (canvas->popupModes) canvas->popupModes->SetActive(false);
        }
        if (SessionData* s = SessionData::Instance.get()) s->CurrentMode = SessionData::Modes::Mission;
        // Activation comes last and leads to OnEnable, which selects the session's mission again
        // once the list has been started.
        if (self) self->gameObject()->SetActive(true);
    });
}

void MissionSelector::ButtonBack() {
    engine::Ref<MissionSelector> self(this);
    BeamCanvas::Gate([self] {
        // The callback tests its own reference before using the selector; the popup switch below
        // runs either way.
        if (self) self->gameObject()->SetActive(false);
        BeamCanvas* canvas = BeamCanvas::Instance.get();
        if (!canvas) return;
        // Back to the modes popup, or to the main menu when the canvas has none.
        if (engine::SceneObject* back = canvas->popupModes ? canvas->popupModes.get() : canvas->popupMain.get()) back->SetActive(true);
    });
}

// Relies on an earlier SelectMission for the session's scene and mission; here just the mode is
// set and the choice reported.
void MissionSelector::ButtonDrive() {
    engine::Ref<MissionSelector> self(this);
    BeamCanvas::Gate([self] {
        SessionData* s = SessionData::Instance.get();
        if (s) {
            s->CurrentMode = SessionData::Modes::Mission;
            services::AnalyticsManager::SelectMission(s->currentMission);
        }
        if (self) self->gameObject()->SetActive(false);
        BeamCanvas* canvas = BeamCanvas::Instance.get();
        // From the garage the next step is the car list, otherwise the garage itself. If that
        // popup is missing, or there is no canvas, next is null and play mode is loaded directly.
        engine::SceneObject* next = !canvas ? nullptr : canvas->fromGarage ? canvas->popupCars.get() : canvas->popupGarage.get();
        if (next) {
            next->SetActive(true);
            return;
        }
        // A menu without car choice drives the current car straight to the mission.
        if (canvas && canvas->popupLoading) canvas->popupLoading->SetActive(true);
        engine::Time::SetTimeScale(1);
        // Loading is started from the interstitial's callback rather than after the call, so it
        // waits until the ads layer hands control back.
        services::AdsManager::ShowInterstitial("load_game", [] { GamemodeSelector::LoadPlayModeWithDelay(); });
    });
}

/*
 * Builds the car list from the catalogue and keeps the details beside it in step with the chosen
 * car. Awake creates the entries, Start sets isReady and runs OnEnable by hand, and each later
 * enable selects the current car again. SelectCar stores the choice and refreshes texts, paint and
 * lock state. ButtonDrive passes through BeamCanvas::Gate, then DriveAction's interstitial, and
 * ends in DriveActionAfterInter, which starts the load. The button callbacks hold a Ref to the
 * selector, so one that runs after it is gone does nothing.
 */
#include "game/vehicles/CarSelector.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Sprite.h"
#include "game/state/ExpManager.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/GamemodeSelector.h"
#include "game/state/NumberFormat.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/HideOnMenu.h"
#include "game/vehicles/CarColorSelector.h"
#include "game/vehicles/CarToSelect.h"
#include "game/vehicles/GaragePopup.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/services/AdsManager.h"
#include "packages/services/AnalyticsManager.h"

using engine::SceneObject;
using localization::LocalizationTable;

namespace {
// A stat line with every space-separated word key replaced by its text ("165 unit_kmh" reads
// "165 km/h"); numbers and other words stay as they are.
std::string LocalizeWords(const std::string& line) {
    // Words are cut at single spaces, so a double or trailing space gives an empty word and is
    // kept. For "165 unit_kmh" the first word ends at 3, the second starts at 4, and the loop
    // stops once start passes the length of 12.
    std::string out;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(start, end - start);
        if (start > 0) out += ' ';
        out += !word.empty() && LocalizationTable::IsDefined(word) ? LocalizationTable::GetText(word) : word;
        start = end + 1;
    }
    return out;
}
} // namespace

ENGINE_REGISTER(CarSelector) {
    t.Field("entryTemplate", &CarSelector::entryTemplate);
    t.Field("dummyTemplate", &CarSelector::dummyTemplate);
    t.Field("carContainer", &CarSelector::carContainer);
    t.Field("selector", &CarSelector::selector);
    t.Field("selectorText", &CarSelector::selectorText);
    t.Field("img", &CarSelector::img);
    t.Field("desc", &CarSelector::desc);
    t.Field("titles", &CarSelector::titles);
    t.Field("infos", &CarSelector::infos);
    t.Field("colorSelector", &CarSelector::colorSelector);
    t.Field("colorGroup", &CarSelector::colorGroup);
    t.Field("hideOnMenu", &CarSelector::hideOnMenu);
    t.Field("scrollRect", &CarSelector::scrollRect);
    t.Field("isReady", &CarSelector::isReady);
    t.Field("ignoreInter", &CarSelector::ignoreInter);
    t.Field("btnLock", &CarSelector::btnLock);
    t.Field("lockedExp", &CarSelector::lockedExp);
    t.Field("txtExp", &CarSelector::txtExp);
    t.Field("fillExp", &CarSelector::fillExp);
    t.Method("ButtonBack", &CarSelector::ButtonBack);
    t.Method("ButtonDrive", &CarSelector::ButtonDrive);
    t.Method("DriveAction", &CarSelector::DriveAction);
    t.Method("LoadPlaymode", &CarSelector::LoadPlaymode);
}

namespace {
// Null for an index outside the catalogue, so callers must test the result.
const CarInfo* Car(int index) {
    const auto& cars = GameData::carInfos();
    if (index < 0 || index >= static_cast<int>(cars.size())) return nullptr;
    return &cars[static_cast<std::size_t>(index)];
}
} // namespace

// Cars off the experience ladder are never locked, and the price lookup relies on IsLadderCar to
// refuse an index the price table does not have. Having exactly the price is enough: 500
// experience opens a car priced 500. Without an ExpManager the stored total is used.
bool CarSelector::IsLocked(int index) {
    if (!ExpManager::IsLadderCar(index)) return false;
    const ExpManager* exp = ExpManager::Instance.get();
    const float total = exp ? exp->expCurrent : PrefsSaver::GetFloat(GameConstants::TotalExp, 0);
    const auto* prices = GameData::prices();
    return total < static_cast<float>((*prices)[static_cast<std::size_t>(index)].price);
}

// Both results stay 0 without an ExpManager, so ShowProgress then passes a need of 0 to RungFill.
void CarSelector::LockProgress(int index, float& cur, float& need) {
    cur = 0;
    need = 0;
    if (const ExpManager* exp = ExpManager::Instance.get()) {
        cur = std::max(0.0f, exp->CountCurrentExpForCurrent(index));
        need = exp->CountNeedExpForCurrent(index);
    }
}

void CarSelector::ShowProgress(int index, engine::Text* text, engine::Image* fill) {
    float cur = 0, need = 0;
    LockProgress(index, cur, need);
    if (text) text->text = NumberFormat::Whole(cur) + "/" + NumberFormat::Whole(need);
    if (fill) fill->fillAmount = ExpManager::RungFill(cur, need);
}

// A partly filled row counts as a whole one: 7 entries give 2 + 1 = 3 rows and a height of 324, 6
// give 2 rows and 216.
float CarSelector::GridHeight(int count) { return kRowHeight * static_cast<float>(count / 3 + (count % 3 ? 1 : 0)); }

void CarSelector::Awake() {
    Instance = this;
    garagePopup = GetComponent<GaragePopup>();
    const auto& cars = GameData::carInfos();
    carsToSelect.clear();
    if (entryTemplate && carContainer) {
        // Entry j must stand for car j, since SelectCar and OnEnable index carsToSelect by
        // catalogue index. A template without CarToSelect therefore ends the loop.
        for (std::size_t j = 0; j < cars.size(); ++j) {
            SceneObject* copy = SceneObject::Instantiate(*entryTemplate, carContainer->transform());
            copy->name = "Car" + std::to_string(j);
            CarToSelect* entry = copy->GetComponent<CarToSelect>();
            if (!entry) {
                engine::Log::Error("CarSelector: the entry template has no CarToSelect");
                break;
            }
            entry->index = static_cast<int>(j);
            if (entry->myName) entry->myName->text = cars[j].descriptionName;
            if (entry->portrait) entry->portrait->sprite = engine::Resources::TryLoad<engine::Sprite>(cars[j].shopIcon);
            carsToSelect.emplace_back(entry);
        }
    }
    if (dummyTemplate && carContainer)
        for (int k = 0; k < 2; ++k) SceneObject::Instantiate(*dummyTemplate, carContainer->transform())->name = "Filler" + std::to_string(k);
    if (carContainer) carContainer->SetSizeDelta({0, GridHeight(static_cast<int>(cars.size()))});
    // Set here so that the OnEnable run from Start finds the stored car in the session.
    if (SessionData* s = SessionData::Instance.get()) s->currentCar = GameData::CurrentCar();
}

void CarSelector::Start() {
    // OnEnable returns early until this is set, so the first selection has to be made here, after
    // Awake has built the entries.
    isReady = true;
    OnEnable();
    if (GaragePopup* g = garagePopup.get()) {
        g->isInited = true;
        g->RefreshMe();
    }
    engine::Resources::UnloadUnusedAssets();
}

void CarSelector::OnEnable() {
    if (!isReady) return;
    SessionData* s = SessionData::Instance.get();
    const int current = s ? s->currentCar : GameData::CurrentCar();
    if (current >= 0 && current < static_cast<int>(carsToSelect.size()) && carsToSelect[static_cast<std::size_t>(current)])
        carsToSelect[static_cast<std::size_t>(current)]->SelectMe();
    // The position is the car's share of the list: car 3 of 12 scrolls to 0.25.
    if (scrollRect && !carsToSelect.empty())
        scrollRect->SetHorizontalNormalizedPosition(static_cast<float>(current) / static_cast<float>(carsToSelect.size()));
}

void CarSelector::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

void CarSelector::SelectCar(int index) {
    const CarInfo* car = Car(index);
    if (!car) {
        engine::Log::Error("WTF CAR INDEX");
        return;
    }
    // Stored even when the car is locked; ButtonBack takes that back.
    GameData::CurrentCar(index);
    // There can be fewer entries than cars, for instance when Awake had no template or container.
    // The details are still shown then, and only the frame stays put.
    CarToSelect* entry = index < static_cast<int>(carsToSelect.size()) ? carsToSelect[static_cast<std::size_t>(index)].get() : nullptr;
    if (selector && entry) {
        selector->gameObject()->SetActive(true);
        selector->transform()->SetParent(entry->transform(), false);
        selector->SetAnchoredPosition({0, 0});
    }
    if (selectorText) selectorText->text = car->descriptionName;
    if (img) img->sprite = engine::Resources::TryLoad<engine::Sprite>(car->shopIcon);
    if (desc) desc->text = car->descriptionName;
    // Every line is cleared first, so a car with fewer stats than the last one leaves none of the
    // old text behind.
    for (auto& t : infos)
        if (t) t->text.clear();
    for (auto& t : titles)
        if (t) t->text.clear();
    for (std::size_t k = 0; k < infos.size() && k < car->shopDesciptions.size(); ++k)
        if (infos[k]) infos[k]->text = LocalizeWords(car->shopDesciptions[k]);
    for (std::size_t k = 0; k < titles.size() && k < car->shopTitles.size(); ++k)
        if (titles[k]) titles[k]->text = LocalizationTable::GetText(car->shopTitles[k]);
    UpdateBtns(index);
    for (auto& o : colorGroup)
        if (o) o->SetActive(!car->ignoreColor);
    // With a session, the car for the paint key is taken the same way as in
    // CarColorSelector::SelectColor, so the colour is read and written back under one key. A car
    // with no stored colour thus gets its default one stored.
    SessionData* s = SessionData::Instance.get();
    const int current = s ? s->currentCar : index;
    if (CarColorSelector* colors = colorSelector.get())
        colors->SelectColor(PrefsSaver::GetInt(GameConstants::CarColorKey(current), car->defaultColor));
    if (GaragePopup* g = garagePopup.get()) g->RefreshMe();
}

// The locked look needs both btnLock and lockedExp; it disables the drive button and returns
// before the last line can enable it again.
void CarSelector::UpdateBtns(int index) {
    if (btnLock) {
        if (IsLocked(index) && lockedExp) {
            btnLock->SetActive(true);
            if (hideOnMenu) hideOnMenu->EnableMe(false);
            lockedExp->SetActive(true);
            ShowProgress(index, txtExp.get(), fillExp.get());
            return;
        }
        btnLock->SetActive(false);
        if (lockedExp) lockedExp->SetActive(false);
    }
    if (hideOnMenu) hideOnMenu->EnableMe(true);
}

void CarSelector::ButtonBack() {
    engine::Ref<CarSelector> self(this);
    BeamCanvas::Gate([self] {
        CarSelector* me = self.get();
        if (!me) return;
        // An active lock button means the car on show is locked, so the current car goes back to
        // the last spawned one.
        if (me->btnLock && me->btnLock->activeSelf())
            if (SessionData* s = SessionData::Instance.get()) GameData::CurrentCar(s->lastSpawnedCar);
        me->gameObject()->SetActive(false);
        if (BeamCanvas* c = BeamCanvas::Instance.get(); c && c->popupPause) c->popupPause->SetActive(true);
    });
}

void CarSelector::ButtonDrive() {
    engine::Ref<CarSelector> self(this);
    BeamCanvas::Gate([self] {
        if (CarSelector* me = self.get()) me->DriveAction();
    });
}

// Both ways run the same continuation: at once with ignoreInter, else as the callback given to the
// interstitial.
void CarSelector::DriveAction() {
    engine::Ref<CarSelector> self(this);
    auto after = [self] {
        if (CarSelector* me = self.get()) me->DriveActionAfterInter();
    };
    if (ignoreInter) after();
    else services::AdsManager::ShowInterstitial("load_game", after);
}

void CarSelector::DriveActionAfterInter() {
    engine::Resources::UnloadUnusedAssets();
    if (BeamCanvas* c = BeamCanvas::Instance.get()) {
        for (SceneObject* o : {c->popupCars.get(), c->popupSpawns.get(), c->popupMissions.get(), c->popupGarage.get()})
            if (o) o->SetActive(false);
        if (c->popupLoading) c->popupLoading->SetActive(true);
    }
    // A pause may have stopped time, so it is set running before the delayed load is asked for.
    engine::Time::SetTimeScale(1);
    GamemodeSelector::LoadPlayModeWithDelay();
    SessionData* s = SessionData::Instance.get();
    const CarInfo* car = Car(s ? s->currentCar : GameData::CurrentCar());
    const auto& colors = GameData::carColorInfos();
    // A car or colour outside its catalogue is reported with an empty name rather than read past
    // the end.
    const int color = s ? s->currentColor : 0;
    services::AnalyticsManager::CarSelect(car ? car->descriptionName : std::string(),
                                          color >= 0 && color < static_cast<int>(colors.size()) && colors[static_cast<std::size_t>(color)]
                                              ? colors[static_cast<std::size_t>(color)]->descriptionName
                                              : std::string());
}

// The short way into play: it shows no interstitial, leaves the popups alone and reports no car
// choice.
void CarSelector::LoadPlaymode() {
    engine::Time::SetTimeScale(1);
    GamemodeSelector::LoadPlaymode();
}

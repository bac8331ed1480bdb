/*
 * Runs the garage screen on top of the CarSelector on the same scene object. RefreshMe is the hub:
 * it takes the current car from the session, redraws the entries' locks, picks the drive or lock
 * button and has GarageSpawn show the car. It does nothing until InitMe has set isInited; after
 * that each OnEnable repeats it. The back and drive handlers go through BeamCanvas::Gate and use
 * the canvas's fromGarage flag to choose the next screen.
 */
#include "game/vehicles/GaragePopup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/cameras/CameraManager.h"
#include "game/cameras/CameraFly.h"
#include "game/state/ExpManager.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicles/CarGarage.h"
#include "game/vehicles/CarSelector.h"
#include "game/vehicles/CarToSelect.h"
#include "game/vehicles/GarageSpawn.h"
#include "packages/services/AnalyticsManager.h"

using engine::SceneObject;

ENGINE_REGISTER(GaragePopup) {
    t.Field("btnDrive", &GaragePopup::btnDrive);
    t.Field("btnLock", &GaragePopup::btnLock);
    t.Field("popupLock", &GaragePopup::popupLock);
    t.Field("curCar", &GaragePopup::curCar);
    t.Field("isInited", &GaragePopup::isInited);
    t.Field("doorsOn", &GaragePopup::doorsOn);
    t.Field("doorsGo", &GaragePopup::doorsGo);
    t.Method("RefreshMe", &GaragePopup::RefreshMe);
    t.Method("ButtonBack", &GaragePopup::ButtonBack);
    t.Method("ButtonDrive", &GaragePopup::ButtonDrive);
    t.Method("ButtonDoors", &GaragePopup::ButtonDoors);
}

namespace {
CarSelector* List(const GaragePopup& popup) { return popup.GetComponent<CarSelector>(); }

// Finds an entry's CarGarage by its position in carsToSelect. The same number serves as the car
// index for IsLocked and GetNeedExp, so the list must stay in catalogue order. A missing list, an
// index outside it, an empty slot or an entry without a CarGarage all give null, so callers need
// just one check.
CarGarage* GarageLook(const GaragePopup& popup, int index) {
    CarSelector* list = List(popup);
    if (!list || index < 0 || index >= static_cast<int>(list->carsToSelect.size())) return nullptr;
    CarToSelect* entry = list->carsToSelect[static_cast<std::size_t>(index)].get();
    return entry ? entry->GetComponent<CarGarage>() : nullptr;
}
} // namespace

void GaragePopup::Start() {
    if (CarSelector* list = List(*this); list && list->carContainer) {
        // The row is sized from the catalogue, not from the entries made so far: 10 cars give 172
        // × 10 + 344 = 2064 wide.
        const float count = static_cast<float>(GameData::carInfos().size());
        list->carContainer->SetSizeDelta({kEntryWidth * count + kRowPadding, CarSelector::kRowHeight});
        list->carContainer->SetAnchoredPosition({0, 0});
    }
}

void GaragePopup::OnEnable() {
    if (CameraManager* cams = CameraManager::Instance.get()) cams->CameraGarage();
    // An enable that comes before InitMe moves the camera and leaves the entries alone.
    if (isInited) RefreshMe();
}

void GaragePopup::InitMe() {
    // The flag goes first, since RefreshMe returns at once without it.
    isInited = true;
    RefreshMe();
}

void GaragePopup::RefreshMe() {
    if (!isInited) return;
    SessionData* s = SessionData::Instance.get();
    // The session's choice wins; GameData's own current car is used when there is no session.
    curCar = s ? s->currentCar : GameData::CurrentCar();
    CarSelector* list = List(*this);
    currentCar = list && curCar >= 0 && curCar < static_cast<int>(list->carsToSelect.size())
                     ? list->carsToSelect[static_cast<std::size_t>(curCar)]
                     : engine::Ref<CarToSelect>();
    const int count = list ? static_cast<int>(list->carsToSelect.size()) : 0;
    // Locks come before UpdateBtns, which reads whether this car's lockedExp is active to choose
    // the button.
    for (int i = 0; i < count; ++i) SetLock(i);
    UpdateBtns();
    if (GarageSpawn* spawn = GarageSpawn::Instance.get()) spawn->SpawnTheCar(curCar);
    // SpawnTheCar resets the openable parts, so the toggle goes back to shut to match; otherwise
    // the next ButtonDoors would close doors that are already shut.
    doorsOn = false;
    if (doorsGo) doorsGo->SetActive(false);
    // The frames are cleared first, so a former selection can't stay lit beside the new one.
    for (int i = 0; i < count; ++i)
        if (CarGarage* look = GarageLook(*this, i)) look->SetSelection(false);
    if (CarGarage* look = GarageLook(*this, curCar)) look->SetSelection(true);
}

void GaragePopup::SetLock(int index) {
    CarGarage* look = GarageLook(*this, index);
    if (!look) return;
    // Both marks are hidden first, so a car unlocked since the last refresh loses them before the
    // early return below.
    if (look->lockedExp) look->lockedExp->SetActive(false);
    if (look->iconLock) look->iconLock->SetActive(false);
    if (!CarSelector::IsLocked(index)) return;
    if (look->lockedExp) look->lockedExp->SetActive(true);
    CarSelector::ShowProgress(index, look->textExp.get(), look->fillExp.get());
    if (look->iconLock) look->iconLock->SetActive(true);
}

void GaragePopup::UpdateBtns() {
    // All three go off first, so each path below has only to turn on what it needs.
    for (SceneObject* o : {btnDrive.get(), btnLock.get(), popupLock.get()})
        if (o) o->SetActive(false);
    CarGarage* look = GarageLook(*this, curCar);
    const ExpManager* exp = ExpManager::Instance.get();
    const bool lockShown = look && look->lockedExp && look->lockedExp->activeSelf();
    // With 300 experience and a need of 500 the lock button shows; at exactly 500 the drive button
    // does, even if the entry's lock display is still on. A car whose lock display is off, or a
    // missing ExpManager, also leads to the drive button.
    if (lockShown && exp && exp->expCurrent < exp->GetNeedExp(curCar)) {
        if (btnLock) btnLock->SetActive(true);
        // The next car to unlock gets the lock button without the notice.
        if (popupLock) popupLock->SetActive(exp->FindNextCar() != curCar);
        return;
    }
    if (btnDrive) btnDrive->SetActive(true);
}

void GaragePopup::FindLastAvailableCar() {
    SessionData* s = SessionData::Instance.get();
    const auto* prices = GameData::prices();
    if (!s || !prices) return;
    const ExpManager* exp = ExpManager::Instance.get();
    // Starts at the current car itself, capped to the price list: car 7 with 5 prices starts at 4.
    // An empty list gives -1, so the loop body doesn't run.
    for (int a = std::min(s->currentCar, static_cast<int>(prices->size()) - 1); a >= 0; --a) {
        const PriceType type = (*prices)[static_cast<std::size_t>(a)].priceType;
        bool stop = false;
        switch (type) {
        // With 300 experience, a level car that needs 500 is passed over and one that needs 200
        // ends the search. The types named below are passed over whatever the player owns, while a
        // type not named here ends it. If nothing ends it, the current car stays unchanged.
        case PriceType::Level: stop = exp && exp->expCurrent >= exp->GetNeedExp(a); break;
        case PriceType::Coins:
        case PriceType::Stars:
        case PriceType::Daily:
        case PriceType::Gift:
        case PriceType::Crystals:
        case PriceType::Rate:
        case PriceType::Lootbox: stop = false; break;
        default: stop = true; break;
        }
        if (stop) {
            GameData::CurrentCar(a);
            return;
        }
    }
}

void GaragePopup::ButtonBack() {
    // The closure keeps a Ref and checks it when it runs, so a screen that is gone by then is left
    // alone.
    engine::Ref<GaragePopup> self(this);
    BeamCanvas::Gate([self] {
        GaragePopup* me = self.get();
        if (!me) return;
        me->gameObject()->SetActive(false);
        SessionData* s = SessionData::Instance.get();
        if (s && CarSelector::IsLocked(s->currentCar)) {
            FindLastAvailableCar();
            if (CarSelector* list = List(*me)) list->SelectCar(s->currentCar);
        }
        BeamCanvas* c = BeamCanvas::Instance.get();
        if (!c) return;
        // With fromGarage set, the garage comes before the mode and map choice, so back means the
        // main menu. Otherwise it comes after them, and CurrentMode tells which screen to reopen.
        if (c->fromGarage) {
            if (c->popupMain) c->popupMain->SetActive(true);
            if (CameraManager* cams = CameraManager::Instance.get()) cams->FlyCameraOn();
            return;
        }
        if (!s) return;
        if (s->CurrentMode == SessionData::Modes::Free && c->popupSpawns) c->popupSpawns->SetActive(true);
        else if (s->CurrentMode == SessionData::Modes::Mission && c->popupMissions) c->popupMissions->SetActive(true);
    });
}

void GaragePopup::ButtonDrive() {
    engine::Ref<GaragePopup> self(this);
    BeamCanvas::Gate([self] {
        GaragePopup* me = self.get();
        if (!me) return;
        me->gameObject()->SetActive(false);
        BeamCanvas* c = BeamCanvas::Instance.get();
        if (c && c->fromGarage) {
            // The mode choice comes next; a canvas without one goes to the map screen.
            if (SceneObject* next = c->popupModes ? c->popupModes.get() : c->popupSpawns.get()) {
                next->SetActive(true);
                return;
            }
        }
        // Reached when the garage is the last step, or when the canvas has neither of the next
        // screens: the ride starts now. The list on popupCars is preferred to the one on this
        // object.
        SceneObject* cars = c ? c->popupCars.get() : nullptr;
        CarSelector* list = cars ? cars->GetComponent<CarSelector>() : List(*me);
        if (list) list->DriveAction();
        if (SessionData* s = SessionData::Instance.get(); s && s->CurrentMode == SessionData::Modes::Free)
            services::AnalyticsManager::StartSpawnpoint(s->currentSpawn);
    });
}

void GaragePopup::ButtonDoors() {
    // One flag holds the state for the whole car: each press flips it and sends the parts to that
    // state, rather than toggling each part on its own.
    doorsOn = !doorsOn;
    if (doorsGo) doorsGo->SetActive(doorsOn);
    if (GarageSpawn* spawn = GarageSpawn::Instance.get()) spawn->ForEachOpenable(doorsOn ? GarageSpawn::Doors::Open : GarageSpawn::Doors::Close);
}

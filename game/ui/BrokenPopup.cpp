/*
 * Offers the ways out of a wreck. ButtonRepair goes through the base class's WatchAds and the
 * RewardedAction override, while RepairNow skips the video; both end in Repair. Restarting is left
 * to the PausePopup on the live canvas.
 */
#include "game/ui/BrokenPopup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/PausePopup.h"
#include "game/vehicles/VehicleSpawner.h"
#include "packages/services/AdsManager.h"

using engine::SceneObject;

ENGINE_REGISTER(BrokenPopup) {
    t.Field("buttonAds", &BrokenPopup::buttonAds);
    t.Field("buttonRepairNow", &BrokenPopup::buttonRepairNow);
    t.Method("ButtonRepair", &BrokenPopup::ButtonRepair);
    t.Method("RepairNow", &BrokenPopup::RepairNow);
    t.Method("ButtonRestart", &BrokenPopup::ButtonRestart);
    t.Method("ButtonClose", &BrokenPopup::ButtonClose);
}

BrokenPopup::BrokenPopup() {
    // Set in the constructor, so the base class has its reward and placement before the popup is
    // first enabled.
    rewardID = 2;
    thePlacement = "ad_repair_broken";
}

void BrokenPopup::ActionOnEnable() {
    if (SceneObject* b = buttonRepairNow.get()) b->SetActive(true);
    // The video button is hidden only when both conditions hold; nothing here shows it again.
    if (SceneObject* b = buttonAds.get(); b && isWatched && services::AdsManager::DisableOnWatched()) b->SetActive(false);
}

void BrokenPopup::ButtonRepair() { WatchAds(); }
void BrokenPopup::RepairNow() { Repair(); }
void BrokenPopup::RewardedAction() { Repair(); }

void BrokenPopup::Repair() {
    // The popup closes even if there is no spawner to replace the car.
    gameObject()->SetActive(false);
    if (VehicleSpawner* s = VehicleSpawner::Instance.get()) s->RespawnVehicle();
}

void BrokenPopup::ButtonRestart() {
    gameObject()->SetActive(false);
    BeamCanvas* c = BeamCanvas::Instance.get();
    SceneObject* pause = c ? c->popupPause.get() : nullptr;
    if (PausePopup* p = pause ? pause->GetComponent<PausePopup>() : nullptr) p->ButtonRestartFromBreak();
}

void BrokenPopup::ButtonClose() { gameObject()->SetActive(false); }

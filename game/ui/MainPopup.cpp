/*
 * Handles the main menu's buttons. Drive, garage and settings do their screen change in a callback
 * given to BeamCanvas::Gate, which holds the popup's object by Ref and checks it before hiding it.
 * Drive opens one of two screens or starts free ride directly, and clears the canvas's fromGarage
 * flag that the garage button sets.
 */
#include "game/ui/MainPopup.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/GamemodeSelector.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/MessagesManager.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/services/AdsManager.h"

using engine::SceneObject;

ENGINE_REGISTER(MainPopup) {
    t.Method("ButtonDrive", &MainPopup::ButtonDrive);
    t.Method("ButtonGarage", &MainPopup::ButtonGarage);
    t.Method("ButtonSettings", &MainPopup::ButtonSettings);
    t.Method("ButtonLanguage", &MainPopup::ButtonLanguage);
    t.Method("ButtonExit", &MainPopup::ButtonExit);
}

namespace {
// Hides the main popup and shows `target`; without one, says the screen comes later.
void SwapTo(engine::Ref<SceneObject> self, SceneObject* target, const char* laterKey) {
    // Returning before anything is hidden keeps the main popup up, so the player is not left
    // without a screen.
    if (!target) {
        MessagesManager::Notify(localization::LocalizationTable::GetText(laterKey), MessagesManager::MessageType::Info);
        return;
    }
    if (SceneObject* me = self.get()) me->SetActive(false);
    target->SetActive(true);
}
} // namespace

void MainPopup::ButtonDrive() {
    engine::Ref<SceneObject> self(gameObject());
    BeamCanvas::Gate([self] {
        // Looked up when the callback runs, not when the button is pressed, so it is the canvas
        // live at that moment.
        BeamCanvas* c = BeamCanvas::Instance.get();
        // The mode choice, or the map screen when the canvas has none.
        if (SceneObject* next = !c ? nullptr : c->popupModes ? c->popupModes.get() : c->popupSpawns.get()) {
            if (SceneObject* me = self.get()) me->SetActive(false);
            // Without a mode screen the player goes straight to the map screen and has no mode to
            // pick there first, so free ride is set here. With popupModes the session's mode is
            // left alone.
            if (SessionData* s = SessionData::Instance.get(); s && !c->popupModes) s->CurrentMode = SessionData::Modes::Free;
            next->SetActive(true);
            c->fromGarage = false;
            return;
        }
        // Free ride from the first spawn point of the map on show.
        if (SessionData* s = SessionData::Instance.get()) {
            s->CurrentMode = SessionData::Modes::Free;
            s->currentSpawn = 0;
        }
        if (c) {
            c->fromGarage = false;
            if (SceneObject* me = self.get()) me->SetActive(false);
            if (SceneObject* l = c->popupLoading.get()) l->SetActive(true);
        }
        // Clears a pause or slow motion before play mode is loaded.
        engine::Time::SetTimeScale(1);
        services::AdsManager::ShowInterstitial("load_game", [] { GamemodeSelector::LoadPlayModeWithDelay(); });
    });
}

void MainPopup::ButtonGarage() {
    engine::Ref<SceneObject> self(gameObject());
    BeamCanvas::Gate([self] {
        BeamCanvas* c = BeamCanvas::Instance.get();
        SwapTo(self, c ? c->popupGarage.get() : nullptr, "garage_later");
        // Set only when the garage really opened; after the notification the flag keeps its value.
        if (c && c->popupGarage) c->fromGarage = true;
    });
}

void MainPopup::ButtonSettings() {
    engine::Ref<SceneObject> self(gameObject());
    BeamCanvas::Gate([self] {
        BeamCanvas* c = BeamCanvas::Instance.get();
        SwapTo(self, c ? c->popupSettings.get() : nullptr, "settings_later");
    });
}

void MainPopup::ButtonLanguage() { localization::LocalizationTable::NextLanguage(); }

void MainPopup::ButtonExit() {
    // Without a current engine there is nothing to quit, so the press is ignored.
    if (engine::Engine::HasCurrent()) engine::Engine::Current().Quit();
}

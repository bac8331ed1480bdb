/*
 * Routes pausing, popups and gated button actions through whichever canvas is live. Awake
 * publishes the canvas in Instance, Start applies settings and may show the keyboard help, and
 * Update and the focus listener turn key presses and focus loss into pauses. The pause itself is
 * carried out by the PausePopup component on popupPause, whose active flag is also the only record
 * of being paused. Actions passed to Gate reach the live canvas's PopupSwapper if it has one, and
 * otherwise run at once.
 */
#include "game/ui/BeamCanvas.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "game/state/SessionData.h"
#include "game/state/UnlockedPopup.h"
#include "game/ui/HUDPopup.h"
#include "game/ui/PausePopup.h"
#include "game/ui/PopupSwapper.h"
#include "game/ui/Settings.h"
#include "packages/services/AdsManager.h"

using engine::SceneObject;

ENGINE_REGISTER(BeamCanvas) {
    t.Field("disableOnPause", &BeamCanvas::disableOnPause);
    t.Field("popupPause", &BeamCanvas::popupPause);
    t.Field("popupLoading", &BeamCanvas::popupLoading);
    t.Field("popupCars", &BeamCanvas::popupCars);
    t.Field("popupSpawns", &BeamCanvas::popupSpawns);
    t.Field("popupBroken", &BeamCanvas::popupBroken);
    t.Field("popupHelpPC", &BeamCanvas::popupHelpPC);
    t.Field("settings", &BeamCanvas::settings);
    t.Field("photoMode", &BeamCanvas::photoMode);
    t.Field("popupMain", &BeamCanvas::popupMain);
    t.Field("popupGarage", &BeamCanvas::popupGarage);
    t.Field("popupUnlocked", &BeamCanvas::popupUnlocked);
    t.Field("popupMap", &BeamCanvas::popupMap);
    t.Field("popupSwapperMain", &BeamCanvas::popupSwapperMain);
    t.Field("missionPopup", &BeamCanvas::missionPopup);
    t.Field("popupMissions", &BeamCanvas::popupMissions);
    t.Field("popupModes", &BeamCanvas::popupModes);
    t.Field("popupSettings", &BeamCanvas::popupSettings);
    t.Field("popupHUD", &BeamCanvas::popupHUD);
    t.Field("fromGarage", &BeamCanvas::fromGarage);
    t.Field("isReadSettings", &BeamCanvas::isReadSettings);
    t.Method("PauseOn", &BeamCanvas::PauseOn);
    t.Method("PauseOff", &BeamCanvas::PauseOff);
    t.Method("OpenBroken", &BeamCanvas::OpenBroken);
    t.Method("CloseBroken", &BeamCanvas::CloseBroken);
    t.Method("LoadLoadSave", &BeamCanvas::LoadLoadSave);
}

void BeamCanvas::Awake() {
    // A newer canvas takes over without asking; the older one may still exist for a while.
    Instance = this;
    engine::Ref<BeamCanvas> self(this);
    // The id is stored for OnDestroy, and the Ref covers a notification that finds the canvas
    // gone.
    focusListener_ = engine::Application::focusChanged.AddListener([self](bool focused) {
        if (BeamCanvas* c = self.get(); c && !focused) c->OnFocusLost();
    });
}

void BeamCanvas::OnDestroy() {
    engine::Application::focusChanged.RemoveListener(focusListener_);
    // Clears Instance only if it is still this canvas, so destroying an old one does not unhook
    // its successor.
    if (Instance.get() == this) Instance.Reset();
}

void BeamCanvas::OnFocusLost() {
    // An older canvas leaves the pause to the live one, and play that is already paused is not
    // paused again.
    if (Instance.get() != this || !popupPause || paused()) return;
    SessionData* session = SessionData::Instance.get();
    // Menu and garage have no play to pause.
    if (!session || session->CurrentGameState != SessionData::GameStates::Playmode) return;
    // While the loading popup is up, a focus loss is ignored, just as Update ignores the pause
    // key.
    if (SceneObject* loading = popupLoading.get(); loading && loading->activeSelf()) return;
    PauseOn();
}

void BeamCanvas::Start() {
    // Without a session object neither the settings nor the help are handled.
    SessionData* session = SessionData::Instance.get();
    if (!session) return;
    // The settings screen's read routine applies every stored setting; a canvas without that
    // screen runs on the values in force (each setting applies itself when it is written).
    if (isReadSettings)
        if (SceneObject* screen = settings ? settings.get() : popupSettings.get())
            if (Settings* read = screen->GetComponent<Settings>()) read->ReadSettings();
    // The keyboard help opens in the first free ride of the session only.
    if (SceneObject* help = popupHelpPC.get(); help && !engine::Application::isMobilePlatform() &&
                                               !session->keyboardHelpShown &&
                                               session->CurrentGameState == SessionData::GameStates::Playmode &&
                                               session->CurrentMode == SessionData::Modes::Free) {
        help->SetActive(true);
        // Kept in the session rather than here, because a restart creates a new canvas.
        session->keyboardHelpShown = true;
    }
}

void BeamCanvas::Update() {
    // Esc (or the pad's Start) pauses play and resumes it; the cover transition blocks it.
    SceneObject* pause = popupPause.get();
    // A canvas without a pause popup, such as a menu, ignores the key.
    if (!pause) return;
    const bool pressed = engine::Input::GetKeyDown(engine::KeyCode::Escape) || engine::Input::GetKeyDown(engine::KeyCode::JoystickButton6);
    if (!pressed) return;
    if (PopupSwapper* s = popupSwapperMain.get(); s && s->covering()) return;
    if (SceneObject* loading = popupLoading.get(); loading && loading->activeSelf()) return;
    if (paused()) {
        // Resumes through the popup's own button handler, so key and button take the same path.
        if (PausePopup* p = pause->GetComponent<PausePopup>()) p->ButtonResume();
    } else {
        PauseOn();
    }
}

bool BeamCanvas::paused() const {
    // Read from the popup each time, so hiding it by any route makes this false; without a popup
    // it is false too.
    SceneObject* pause = popupPause.get();
    return pause && pause->activeSelf();
}

void BeamCanvas::DoOnGUIAction(std::function<void()> action) {
    if (PopupSwapper* s = popupSwapperMain.get()) {
        // The swapper now owns the action and decides when it runs, so callers should capture Refs
        // rather than raw pointers.
        s->DoAction(std::move(action));
        return;
    }
    if (action) action();
}

void BeamCanvas::Gate(std::function<void()> action) {
    // The fallback keeps buttons working in a scene that has no canvas; an empty action is
    // ignored.
    if (BeamCanvas* c = Instance.get()) c->DoOnGUIAction(std::move(action));
    else if (action) action();
}

void BeamCanvas::PauseOn() {
    if (SceneObject* pause = popupPause.get())
        if (PausePopup* p = pause->GetComponent<PausePopup>()) p->PauseOn();
}

void BeamCanvas::PauseOff() {
    if (SceneObject* pause = popupPause.get())
        if (PausePopup* p = pause->GetComponent<PausePopup>()) p->PauseOff();
    // Sent even when this canvas has no pause popup to close.
    services::AdsManager::GamePlayStart();
}

void BeamCanvas::OpenPause() {
    for (auto& r : disableOnPause)
        if (SceneObject* o = r.get()) o->SetActive(false);
}

void BeamCanvas::ClosePause() {
    // Switches on each listed object that still exists, whatever its state was before OpenPause.
    for (auto& r : disableOnPause)
        if (SceneObject* o = r.get()) o->SetActive(true);
}

void BeamCanvas::OpenUnlocked(int index) {
    // Does nothing if the popup is absent or lacks the component, in which case play is not paused
    // either.
    if (SceneObject* o = popupUnlocked.get())
        if (auto* popup = o->GetComponent<UnlockedPopup>()) popup->OpenMe(index);
}

void BeamCanvas::OpenBroken() {
    if (SceneObject* b = popupBroken.get()) b->SetActive(true);
}

void BeamCanvas::CloseBroken() {
    if (SceneObject* b = popupBroken.get()) b->SetActive(false);
}

void BeamCanvas::LoadLoadSave() { engine::SceneManager::LoadScene(3); }

/*
 * Stops and resumes play, and leads from it to a reload, the menu or the settings. PauseOn and
 * PauseOff are a pair that share pausedByMe_ and resumeTimeScale_ to remember the speed to return
 * to. The three restart buttons differ only in the analytics call they make before the common
 * Restart. Restart and the menu button both use Leave to undo the pause before the next scene is
 * loaded, inside callbacks that hold the popup by Ref.
 */
#include "game/ui/PausePopup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/GameData.h"
#include "game/state/GamemodeSelector.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/MessagesManager.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/services/AdsManager.h"
#include "packages/services/AnalyticsManager.h"

using engine::SceneObject;

ENGINE_REGISTER(PausePopup) {
    t.Field("loadingPopup", &PausePopup::loadingPopup);
    t.Method("PauseOn", &PausePopup::PauseOn);
    t.Method("PauseOff", &PausePopup::PauseOff);
    t.Method("ButtonResume", &PausePopup::ButtonResume);
    t.Method("ButtonRestart", &PausePopup::ButtonRestart);
    t.Method("ButtonRestartFromBreak", &PausePopup::ButtonRestartFromBreak);
    t.Method("ButtonRestartFromTryNew", &PausePopup::ButtonRestartFromTryNew);
    t.Method("ButtonMenu", &PausePopup::ButtonMenu);
    t.Method("ButtonSettings", &PausePopup::ButtonSettings);
}

void PausePopup::PauseOn() {
    // A second pause keeps the speed noted by the first.
    const float now = engine::Time::timeScale();
    // Slow motion at 0.3 is noted as 0.3. A second call finds the scale at 0 with pausedByMe_ set
    // and skips this, or 0.3 would be replaced by 1. If something else had already stopped time,
    // the fallback of 1 keeps PauseOff from leaving the game frozen.
    if (!(pausedByMe_ && now == 0)) resumeTimeScale_ = now > 0 ? now : 1.0f;
    pausedByMe_ = true;
    engine::Time::SetTimeScale(0);
    gameObject()->SetActive(true);
    if (BeamCanvas* c = BeamCanvas::Instance.get()) c->OpenPause();
    GameData::MuteSounds();
    services::AdsManager::GamePlayStop();
}

void PausePopup::PauseOff() {
    // With no pause of its own to undo, it sets normal speed and ignores an old noted value.
    engine::Time::SetTimeScale(pausedByMe_ ? resumeTimeScale_ : 1.0f);
    pausedByMe_ = false;
    gameObject()->SetActive(false);
    if (BeamCanvas* c = BeamCanvas::Instance.get()) c->ClosePause();
    GameData::SetVolumeToMixers();
}

void PausePopup::ButtonResume() {
    PauseOff();
    // Called here and not in PauseOff, so leaving for another scene through Leave does not report
    // play as resumed.
    services::AdsManager::GamePlayStart();
}

void PausePopup::Leave(engine::Ref<PausePopup> popup) {
    // If the popup is gone, its own clean-up is skipped but the time scale is still reset.
    if (PausePopup* p = popup.get()) {
        p->PauseOff();
        if (SceneObject* l = p->loadingPopup.get()) l->SetActive(true);
    }
    // The next scene starts at normal speed: its slow-motion controls start off.
    engine::Time::SetTimeScale(1);
}

void PausePopup::Restart() {
    engine::Ref<PausePopup> self(this);
    BeamCanvas::Gate([self] {
        services::AdsManager::ShowInterstitial("ad_restart", [self] {
            // Waiting for the ad callback keeps the pause in force until just before the reload.
            // ButtonMenu, by contrast, calls Leave before it asks for its ad.
            Leave(self);
            GamemodeSelector::LoadPlaymode();
        });
    });
}

void PausePopup::ButtonRestart() {
    if (SessionData* s = SessionData::Instance.get()) services::AnalyticsManager::RestartMenuSpawnpoint(s->currentSpawn);
    Restart();
}

void PausePopup::ButtonRestartFromBreak() {
    if (SessionData* s = SessionData::Instance.get()) services::AnalyticsManager::RestartBreakSpawnpoint(s->currentSpawn);
    Restart();
}

void PausePopup::ButtonRestartFromTryNew() {
    if (SessionData* s = SessionData::Instance.get()) services::AnalyticsManager::RestartTryNewSpawnpoint(s->currentSpawn);
    Restart();
}

void PausePopup::ButtonMenu() {
    engine::Ref<PausePopup> self(this);
    BeamCanvas::Gate([self] {
        GameData::MenuOpened(GameData::MenuOpened() + 1);
        Leave(self);
        if (SessionData* s = SessionData::Instance.get()) services::AnalyticsManager::ExitSpawnpoint(s->currentSpawn);
        services::AdsManager::ShowInterstitial("load_menu", [] { GamemodeSelector::LoadMenu(); });
    });
}

void PausePopup::ButtonSettings() {
    engine::Ref<PausePopup> self(this);
    BeamCanvas::Gate([self] {
        BeamCanvas* c = BeamCanvas::Instance.get();
        SceneObject* settings = c ? c->popupSettings.get() : nullptr;
        if (!settings) {
            MessagesManager::Notify(localization::LocalizationTable::GetText("settings_later"), MessagesManager::MessageType::Info);
            return;
        }
        // Hides the popup without calling PauseOff, so time stays stopped and the sound muted
        // while the settings are open.
        if (PausePopup* p = self.get()) p->gameObject()->SetActive(false);
        settings->SetActive(true);
    });
}

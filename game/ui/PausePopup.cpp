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
    if (!(pausedByMe_ && now == 0)) resumeTimeScale_ = now > 0 ? now : 1.0f;
    pausedByMe_ = true;
    engine::Time::SetTimeScale(0);
    gameObject()->SetActive(true);
    if (BeamCanvas* c = BeamCanvas::Instance.get()) c->OpenPause();
    GameData::MuteSounds();
    services::AdsManager::GamePlayStop();
}

void PausePopup::PauseOff() {
    engine::Time::SetTimeScale(pausedByMe_ ? resumeTimeScale_ : 1.0f);
    pausedByMe_ = false;
    gameObject()->SetActive(false);
    if (BeamCanvas* c = BeamCanvas::Instance.get()) c->ClosePause();
    GameData::SetVolumeToMixers();
}

void PausePopup::ButtonResume() {
    PauseOff();
    services::AdsManager::GamePlayStart();
}

void PausePopup::Restart(const char* placement) {
    BeamCanvas* canvas = BeamCanvas::Instance.get();
    engine::Ref<PausePopup> self(this);
    std::string place = placement;
    auto action = [self, place] {
        services::AdsManager::ShowInterstitial(place, [self] {
            if (PausePopup* p = self.get()) {
                p->PauseOff();
                if (SceneObject* l = p->loadingPopup.get()) l->SetActive(true);
            }
            // The new scene starts at normal speed: its slow-motion controls start off.
            engine::Time::SetTimeScale(1);
            GamemodeSelector::LoadPlaymode();
        });
    };
    if (canvas) canvas->DoOnGUIAction(action);
    else action();
}

void PausePopup::ButtonRestart() {
    if (SessionData* s = SessionData::Instance.get()) services::AnalyticsManager::RestartMenuSpawnpoint(s->currentSpawn);
    Restart("ad_restart");
}

void PausePopup::ButtonRestartFromBreak() {
    if (SessionData* s = SessionData::Instance.get()) services::AnalyticsManager::RestartBreakSpawnpoint(s->currentSpawn);
    Restart("ad_restart");
}

void PausePopup::ButtonRestartFromTryNew() {
    if (SessionData* s = SessionData::Instance.get()) services::AnalyticsManager::RestartTryNewSpawnpoint(s->currentSpawn);
    Restart("ad_restart");
}

void PausePopup::ButtonMenu() {
    engine::Ref<PausePopup> self(this);
    auto action = [self] {
        GameData::MenuOpened(GameData::MenuOpened() + 1);
        if (PausePopup* p = self.get()) {
            p->PauseOff();
            if (SceneObject* l = p->loadingPopup.get()) l->SetActive(true);
        }
        engine::Time::SetTimeScale(1);
        if (SessionData* s = SessionData::Instance.get()) services::AnalyticsManager::ExitSpawnpoint(s->currentSpawn);
        services::AdsManager::ShowInterstitial("load_menu", [] { GamemodeSelector::LoadMenu(); });
    };
    if (BeamCanvas* c = BeamCanvas::Instance.get()) c->DoOnGUIAction(action);
    else action();
}

void PausePopup::ButtonSettings() {
    engine::Ref<PausePopup> self(this);
    auto action = [self] {
        BeamCanvas* c = BeamCanvas::Instance.get();
        SceneObject* settings = c ? c->popupSettings.get() : nullptr;
        if (!settings) {
            MessagesManager::Notify(localization::LocalizationTable::GetText("settings_later"), MessagesManager::MessageType::Info);
            return;
        }
        if (PausePopup* p = self.get()) p->gameObject()->SetActive(false);
        settings->SetActive(true);
    };
    if (BeamCanvas* c = BeamCanvas::Instance.get()) c->DoOnGUIAction(action);
    else action();
}

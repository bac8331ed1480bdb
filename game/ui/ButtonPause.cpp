/*
 * Forwards the HUD's pause and menu buttons to the live canvas and the ad layer.
 */
#include "game/ui/ButtonPause.h"

#include "engine/core/TypeBuilder.h"
#include "game/state/GamemodeSelector.h"
#include "game/ui/BeamCanvas.h"
#include "packages/services/AdsManager.h"

ENGINE_REGISTER(ButtonPause) {
    t.Method("PauseOn", &ButtonPause::PauseOn);
    t.Method("LoadMenu", &ButtonPause::LoadMenu);
}

void ButtonPause::PauseOn() {
    if (BeamCanvas* c = BeamCanvas::Instance.get()) c->PauseOn();
}

void ButtonPause::LoadMenu() {
    // The menu load is passed as a callback, so the ad layer decides when it runs.
    services::AdsManager::ShowInterstitial("load_menu", [] { GamemodeSelector::LoadMenu(); });
}

/*
 * Shows a help popup on waking unless the player has turned it off, and keeps that choice in
 * PrefsSaver. Open and Close change only the visibility; SwitchNeedHelp changes the stored choice
 * and leaves the popup as it is.
 */
#include "game/ui/HelpPopup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/PrefsSaver.h"

ENGINE_REGISTER(HelpPopup) {
    t.Field("isNeedHelp", &HelpPopup::isNeedHelp);
    t.Field("toggle", &HelpPopup::toggle);
    t.Field("prefsKey", &HelpPopup::prefsKey);
    t.Method("Open", &HelpPopup::Open);
    t.Method("Close", &HelpPopup::Close);
    t.Method("SwitchNeedHelp", &HelpPopup::SwitchNeedHelp);
}

void HelpPopup::Awake() {
    // The default of 1 makes help appear until a choice has been stored.
    isNeedHelp = PrefsSaver::GetInt(prefsKey, 1) == 1;
    if (toggle) toggle->SetActive(!isNeedHelp);
    gameObject()->SetActive(isNeedHelp);
}

void HelpPopup::Open() { gameObject()->SetActive(true); }

void HelpPopup::Close() { gameObject()->SetActive(false); }

void HelpPopup::SwitchNeedHelp() {
    isNeedHelp = !isNeedHelp;
    PrefsSaver::SetInt(prefsKey, isNeedHelp ? 1 : 0);
    if (toggle) toggle->SetActive(!isNeedHelp);
}

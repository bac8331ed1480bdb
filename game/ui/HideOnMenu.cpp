/*
 * Hides the object when it wakes in the menu and lets EnableMe switch it in Playmode; each method
 * does nothing outside its own state or without a session.
 */
#include "game/ui/HideOnMenu.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "game/state/SessionData.h"

ENGINE_REGISTER(HideOnMenu) {}

void HideOnMenu::Awake() {
    if (SessionData* s = SessionData::Instance.get(); s && s->CurrentGameState == SessionData::GameStates::Menu) gameObject()->SetActive(false);
}

void HideOnMenu::EnableMe(bool show) {
    if (SessionData* s = SessionData::Instance.get(); s && s->CurrentGameState == SessionData::GameStates::Playmode) gameObject()->SetActive(show);
}

/*
 * Leaves the map editor from a button or the Escape key, both through ExitMapEditor, which passes
 * the actual exit to the interstitial call as its callback.
 */
#include "game/ui/ExitEditorButton.h"

#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "game/state/GamemodeSelector.h"
#include "packages/services/AdsManager.h"

ENGINE_REGISTER(ExitEditorButton) { t.Method("ExitMapEditor", &ExitEditorButton::ExitMapEditor); }

void ExitEditorButton::ExitMapEditor() {
    services::AdsManager::ShowInterstitial("load_menu", [] { GamemodeSelector::ExitMapEditor(); });
}

void ExitEditorButton::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) ExitMapEditor();
}

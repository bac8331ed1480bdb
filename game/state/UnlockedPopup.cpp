/*
 * Shows the newly unlocked car over paused play and carries out the player's answer. OpenMe
 * remembers the index in curCar, which ButtonTryItNow later makes the current car. Both buttons
 * run through BeamCanvas::Gate and hold a Ref, since the popup may be gone when the action runs.
 */
#include "game/state/UnlockedPopup.h"

#include "engine/assets/Resources.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Sprite.h"
#include "game/state/GameData.h"
#include "game/ui/BeamCanvas.h"
#include "game/ui/PausePopup.h"

ENGINE_REGISTER(UnlockedPopup) {
    t.Field("car", &UnlockedPopup::car);
    t.Field("curCar", &UnlockedPopup::curCar);
    t.Method("OpenMe", &UnlockedPopup::OpenMe);
    t.Method("ButtonBack", &UnlockedPopup::ButtonBack);
    t.Method("ButtonTryItNow", &UnlockedPopup::ButtonTryItNow);
}

void UnlockedPopup::OpenMe(int index) {
    curCar = index;
    if (BeamCanvas* canvas = BeamCanvas::Instance.get()) {
        canvas->PauseOn();
        // Hidden after PauseOn, so play stays paused with this popup in place of the pause popup.
        if (canvas->popupPause) canvas->popupPause->SetActive(false);
    }
    gameObject()->SetActive(true);
    const auto& cars = GameData::carInfos();
    if (car && index >= 0 && index < static_cast<int>(cars.size()))
        car->sprite = engine::Resources::TryLoad<engine::Sprite>(cars[static_cast<std::size_t>(index)].shopIcon);
}

void UnlockedPopup::ButtonBack() {
    engine::Ref<UnlockedPopup> self(this);
    BeamCanvas::Gate([self] {
        if (self) self->gameObject()->SetActive(false);
        // Runs even if this popup has been destroyed, so play does not stay paused.
        if (BeamCanvas* canvas = BeamCanvas::Instance.get()) canvas->PauseOff();
    });
}

void UnlockedPopup::ButtonTryItNow() {
    engine::Ref<UnlockedPopup> self(this);
    BeamCanvas::Gate([self] {
        if (!self) return;
        GameData::CarsOpened(GameData::CarsOpened() + 1);
        self->gameObject()->SetActive(false);
        // Set before the restart below, which is meant to bring up this car.
        GameData::CurrentCar(self->curCar);
        BeamCanvas* canvas = BeamCanvas::Instance.get();
        if (PausePopup* pause = canvas && canvas->popupPause ? canvas->popupPause->GetComponent<PausePopup>() : nullptr)
            pause->ButtonRestartFromTryNew();
    });
}

/*
 * Swaps the pause popup for the car list behind the cover transition.
 */
#include "game/ui/ButtonOpenCarSelect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "game/ui/BeamCanvas.h"

ENGINE_REGISTER(ButtonOpenCarSelect) { t.Method("OpenCarSelect", &ButtonOpenCarSelect::OpenCarSelect); }

void ButtonOpenCarSelect::OpenCarSelect() {
    BeamCanvas::Gate([] {
        BeamCanvas* c = BeamCanvas::Instance.get();
        // Checked before hiding anything, so a canvas without a car list keeps its pause popup.
        if (!c || !c->popupCars) return;
        if (c->popupPause) c->popupPause->SetActive(false);
        c->popupCars->SetActive(true);
    });
}

/*
 * Passes drag movement from the UI's events on to a CameraControl; isPressing records the pointer
 * state but does not decide whether a drag counts.
 */
#include "game/cameras/CameraDrag.h"

#include "engine/core/TypeBuilder.h"
#include "engine/platform/Application.h"
#include "engine/ui/PointerEventData.h"
#include "game/cameras/CameraControl.h"
#include "game/vehicles/GarageSpawn.h"

ENGINE_REGISTER(CameraDrag) {
    t.Field("isPressing", &CameraDrag::isPressing);
    t.Field("cameraControl", &CameraDrag::cameraControl);
}

void CameraDrag::OnPointerDown(engine::PointerEventData&) { isPressing = true; }

void CameraDrag::OnPointerUp(engine::PointerEventData&) { isPressing = false; }

void CameraDrag::OnDrag(engine::PointerEventData& eventData) {
    CameraControl* control = cameraControl.get();
    // The fallback is looked up on each drag and not stored. With neither control, the movement is
    // dropped.
    if (!control)
        if (GarageSpawn* spawn = GarageSpawn::Instance.get()) control = spawn->cameraControl.get();
    if (control) control->UpdateMe(eventData.delta, engine::Application::isMobilePlatform());
}

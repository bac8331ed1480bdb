/*
 * Swaps a level's placeholder for a copy of carTemplate in Start, then destroys the placeholder.
 * Without the gameplay canvas or a template, the placeholder stays.
 */
#include "game/vehicles/ReplaceCarOnEditor.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicle_parts/CarCustomizer.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(ReplaceCarOnEditor) { t.Field("carTemplate", &ReplaceCarOnEditor::carTemplate); }

void ReplaceCarOnEditor::Start() {
    // Only in play (where the gameplay canvas is): elsewhere the placeholder stays as it is.
    if (!BeamCanvas::Instance) return;
    if (!carTemplate) {
        engine::Log::Warning("ReplaceCarOnEditor \"", gameObject()->name, "\": no car template; placeholder kept");
        return;
    }
    engine::Transform* at = transform();
    engine::SceneObject* car = engine::SceneObject::Instantiate(*carTemplate, at->position(), at->rotation());
    car->name = gameObject()->name;
    car->SetActive(true);
    // The controller and the customizer are looked up on the copy's root object, not its children,
    // and a template may lack either.
    if (auto* controller = car->GetComponent<vehicle::VehicleController>()) controller->SetEnabled(false);
    if (auto* custom = car->GetComponent<CarCustomizer>()) custom->ignoreColor = true;
    // Comes last, because the copy's placement and name are read from this object.
    engine::SceneObject::Destroy(gameObject());
}

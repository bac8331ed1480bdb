/*
 * Registers the type and its single field; there is no logic here.
 */
#include "game/ui/HUDPopup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(HUDPopup) { t.Field("btnInCar", &HUDPopup::btnInCar); }

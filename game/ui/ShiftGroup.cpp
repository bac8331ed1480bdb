/*
 * On each enable, makes the group invisible for gearbox 1 and opaque for other values.
 */
#include "game/ui/ShiftGroup.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/CanvasGroup.h"
#include "game/state/GameData.h"

ENGINE_REGISTER(ShiftGroup) {}

void ShiftGroup::OnEnable() {
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = GameData::GearBox() == 1 ? 0.0f : 1.0f;
}

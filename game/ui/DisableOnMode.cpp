/*
 * Switches the object off on each enable when the session's mode matches; without a session
 * nothing changes.
 */
#include "game/ui/DisableOnMode.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(DisableOnMode) { t.Field("mode", &DisableOnMode::mode); }

void DisableOnMode::OnEnable() {
    if (SessionData* s = SessionData::Instance.get(); s && s->CurrentMode == mode) gameObject()->SetActive(false);
}

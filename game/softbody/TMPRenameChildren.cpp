/*
 * Tags an object tree by extending its names during Awake, with nothing left to do afterwards.
 */
#include "game/softbody/TMPRenameChildren.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(TMPRenameChildren) {}

void TMPRenameChildren::Awake() {
    for (engine::Transform* t : gameObject()->GetComponentsInChildren<engine::Transform>()) t->gameObject()->name += "_Hood";
}

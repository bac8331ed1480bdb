/*
 * Reparents the object once, in Awake, and leaves the hierarchy unchanged when newParent is unset.
 */
#include "game/softbody/ReparentOrange.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(ReparentOrange) { t.Field("newParent", &ReparentOrange::newParent); }

void ReparentOrange::Awake() {
    if (engine::Transform* p = newParent.get()) transform()->SetParent(p, true);
}

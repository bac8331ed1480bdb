/*
 * Registers the component's one reference, which WallListener reads when it starts.
 */
#include "game/modes/WallContainer.h"

#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(WallContainer) { t.Field("wallContainer", &WallContainer::wallContainer); }

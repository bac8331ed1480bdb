/*
 * Registers the mask with an empty body, as it has no fields.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(RectMask2D) {}

} // namespace engine

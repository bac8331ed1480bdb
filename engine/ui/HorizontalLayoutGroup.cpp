/*
 * Registers the row layout, which adds no fields of its own.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(HorizontalLayoutGroup) {}

} // namespace engine

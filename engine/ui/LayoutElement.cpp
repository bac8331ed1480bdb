/*
 * Registers the size overrides and the opt-out flag as named fields and holds no logic; layout
 * code reads the values straight from the component.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(LayoutElement) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    t.Field("minWidth", &LayoutElement::minWidth);
    t.Field("minHeight", &LayoutElement::minHeight);
    t.Field("preferredWidth", &LayoutElement::preferredWidth);
    t.Field("preferredHeight", &LayoutElement::preferredHeight);
    t.Field("flexibleWidth", &LayoutElement::flexibleWidth);
    t.Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

} // namespace engine

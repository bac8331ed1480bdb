/*
 * Raises onClick for left clicks and for direct Press calls, both behind the same IsInteractable
 * test; other pointer buttons are ignored.
 */
#include "engine/ui/Button.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

ENGINE_REGISTER(Button) {
    t.Field("onClick", &Button::onClick);
    t.Method("Press", &Button::Press);
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button() == PointerEventData::InputButton::Left) Press();
}

} // namespace engine

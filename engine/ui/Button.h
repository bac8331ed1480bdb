#pragma once
#include "engine/core/PersistentEvent.h"
#include "engine/ui/PointerClickHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A control that raises onClick when pressed and released on it while interactable.
class Button : public Selectable, public PointerClickHandler {
    ENGINE_COMPONENT(Button, Selectable)
public:
    PersistentEvent<> onClick;

    // Raises onClick as a click would (nothing when not interactable).
    void Press();
    void OnPointerClick(PointerEventData& eventData) override;
};

} // namespace engine

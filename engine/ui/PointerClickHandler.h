#pragma once

namespace engine {

class PointerEventData;

// Told when a pointer is pressed and released on the same object without dragging away.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

} // namespace engine

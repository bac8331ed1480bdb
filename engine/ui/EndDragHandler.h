#pragma once

namespace engine {

class PointerEventData;

// Told when the pointer of a drag that began on it is released.
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

} // namespace engine

#pragma once

namespace engine {

class PointerEventData;

// Told on every pointer move during a drag that began on it.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

} // namespace engine

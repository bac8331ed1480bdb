#pragma once

namespace engine {

class PointerEventData;

// Told once when a pointer that pressed on it has moved past the drag threshold.
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

} // namespace engine

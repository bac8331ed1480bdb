#pragma once

namespace engine {

class PointerEventData;

// Told on the press that may start a drag, before the drag threshold is passed.
class InitializePotentialDragHandler {
public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

} // namespace engine

#pragma once

namespace engine {

class PointerEventData;

// Told when a pointer that pressed on it is released (wherever it is then).
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

} // namespace engine

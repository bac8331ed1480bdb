#pragma once

namespace engine {

class PointerEventData;

// Told when a pointer presses on its object (or a child without a handler of its own).
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

} // namespace engine

#pragma once

namespace engine {

class PointerEventData;

// Told when a pointer leaves its object and all its children.
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

} // namespace engine

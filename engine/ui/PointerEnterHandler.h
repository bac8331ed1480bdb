#pragma once

namespace engine {

class PointerEventData;

// Told when a pointer comes over its object or one of its children.
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

} // namespace engine

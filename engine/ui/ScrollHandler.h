#pragma once

namespace engine {

class PointerEventData;

// Told when a scroll wheel turns over its object.
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};

} // namespace engine

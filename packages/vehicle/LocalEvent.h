#pragma once
#include "engine/core/Event.h"

namespace vehicle {

// An event that belongs to one object: copying the object (a template copy) leaves the copy's
// listeners empty instead of sharing the original's.
template <typename... Args> class LocalEvent : public engine::Event<Args...> {
public:
    LocalEvent() = default;
    LocalEvent(const LocalEvent&) : engine::Event<Args...>() {}
    LocalEvent& operator=(const LocalEvent&) { return *this; }
};

} // namespace vehicle

#include "engine/ui/EventTrigger.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(EventTrigger) { t.Field("triggers", &EventTrigger::triggers); }

void EventTrigger::Run(Type type, PointerEventData& e) {
    const PointerEventData* outer = last_;
    last_ = &e;
    // Index loop: a callback may change the list.
    for (std::size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == type) triggers[i].callback.Invoke();
    last_ = outer;
}

} // namespace engine

#pragma once
#include <vector>

#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"
#include "engine/core/PersistentEvent.h"
#include "engine/ui/BeginDragHandler.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/EndDragHandler.h"
#include "engine/ui/InitializePotentialDragHandler.h"
#include "engine/ui/PointerClickHandler.h"
#include "engine/ui/PointerDownHandler.h"
#include "engine/ui/PointerEnterHandler.h"
#include "engine/ui/PointerExitHandler.h"
#include "engine/ui/PointerUpHandler.h"
#include "engine/ui/ScrollHandler.h"

namespace engine {

// Pointer events of its object wired to calls in content: a list of entries, each an event kind
// and the calls it runs. It takes every kind of pointer event (drags too, so a scroll view
// above it no longer gets them); code listeners may read the event on `lastEvent()`.
class EventTrigger : public Behaviour,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public ScrollHandler {
    ENGINE_COMPONENT(EventTrigger, Behaviour)
public:
    enum class Type { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Drag, Scroll, InitializePotentialDrag, BeginDrag, EndDrag };
    struct Entry {
        Type eventID = Type::PointerClick;
        PersistentEvent<> callback;
        template <class V> void Fields(V& v) {
            v("eventID", eventID);
            v("callback", callback);
        }
    };

    std::vector<Entry> triggers;

    // The event being handled (valid only inside a callback).
    const PointerEventData* lastEvent() const { return last_; }

    void OnPointerEnter(PointerEventData& e) override { Run(Type::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(Type::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(Type::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(Type::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(Type::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { Run(Type::InitializePotentialDrag, e); }
    void OnBeginDrag(PointerEventData& e) override { Run(Type::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(Type::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(Type::EndDrag, e); }
    void OnScroll(PointerEventData& e) override { Run(Type::Scroll, e); }

private:
    void Run(Type type, PointerEventData& e);
    const PointerEventData* last_ = nullptr;
};

template <> struct EnumNames<EventTrigger::Type> {
    static std::vector<std::string> names() {
        return {"PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick", "Drag", "Scroll", "InitializePotentialDrag", "BeginDrag", "EndDrag"};
    }
};

} // namespace engine

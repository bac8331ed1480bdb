/*
 * Turns pointer positions into handler calls on scene objects, keeping one PointerEventData per
 * pointer id between calls. The pointer entry points refresh that record through Data, raycast for
 * the top object and update hover around the press, drag or release work. PointerDown fixes the
 * press and drag targets, ProcessDrag carries the gesture on, and ReleasePress ends it and clears
 * those targets. Handlers run synchronously and may destroy objects, so targets are held as Refs
 * and read again between steps.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Time.h"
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
#include "engine/ui/UIModule.h"

namespace engine {

namespace {
constexpr float kDoubleClickSeconds = 0.3f;

// Handlers of type H on one object: enabled components that are not being destroyed.
template <typename H> std::vector<Ref<Component>> HandlersOn(SceneObject* o) {
    std::vector<Ref<Component>> out;
    if (!o || !o->activeInHierarchy()) return out;
    // The result is a snapshot, so a handler that adds or removes components cannot disturb the
    // loop in Execute.
    for (const auto& c : o->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled() && !c->IsPendingDestroy()) out.emplace_back(c.get());
    return out;
}

// The first object at or above `o` with a handler of type H.
template <typename H> SceneObject* HandlerObject(SceneObject* o) {
    for (; o; o = o->parent())
        if (!HandlersOn<H>(o).empty()) return o;
    return nullptr;
}

// Calls every handler of type H on the object; handlers may destroy things as they go.
template <typename H, typename F> bool Execute(SceneObject* o, F&& call) {
    auto handlers = HandlersOn<H>(o);
    for (const Ref<Component>& c : handlers)
        if (Component* live = c.get(); live && !live->IsPendingDestroy()) call(*dynamic_cast<H*>(live));
    // True when handlers were found, even if an earlier one destroyed the rest before their turn.
    return !handlers.empty();
}

// The first object at or above `o` with a handler of type H, after calling it there.
template <typename H, typename F> SceneObject* ExecuteHierarchy(SceneObject* o, F&& call) {
    // The search stops at the nearest object with a handler; its ancestors do not get the event.
    SceneObject* target = HandlerObject<H>(o);
    if (target) Execute<H>(target, call);
    return target;
}

bool IsAncestorOrSelf(SceneObject* ancestor, SceneObject* o) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}
} // namespace

PointerEventData& EventSystem::Data(int pointerId, const Vector2& position) {
    // A std::map keeps its elements in place on insertion, so this reference stays good if a
    // handler brings in another pointer id.
    auto [it, fresh] = pointers_.try_emplace(pointerId);
    PointerEventData& d = it->second;
    // Seeding the position makes the first delta zero instead of a jump from the record's initial
    // position.
    if (fresh) {
        d.pointerId = pointerId;
        d.position = position;
    }
    // The delta needs the previous position, so it comes before the overwrite.
    d.delta = position - d.position;
    d.position = position;
    d.used = false;
    return d;
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& position) const {
    std::vector<RaycastResult> hits;
    ui_.Raycast(position, hits);
    // The world ray is cast even when UI was hit, unlike in TopHit, and its hit goes last.
    if (worldRaycaster_) {
        RaycastResult world;
        if (worldRaycaster_(position, world) && world.gameObject) {
            world.isUI = false;
            world.screenPosition = position;
            hits.push_back(world);
        }
    }
    return hits;
}

RaycastResult EventSystem::TopHit(const Vector2& position) const {
    std::vector<RaycastResult> hits;
    ui_.Raycast(position, hits);
    if (!hits.empty()) return hits.front();
    RaycastResult world;
    if (worldRaycaster_ && worldRaycaster_(position, world) && world.gameObject) {
        world.isUI = false;
        world.screenPosition = position;
        return world;
    }
    RaycastResult none;
    none.screenPosition = position;
    return none;
}

void EventSystem::UpdateHover(PointerEventData& d, SceneObject* target) {
    SceneObject* old = d.pointerEnter.get();
    // Enter and exit fire only when the target changes, not on each move.
    if (old == target) return;
    // Exit from the old object up to (not including) the first ancestor shared with the new one.
    SceneObject* common = nullptr;
    // Moving from Panel/A/Label to Panel/B finds Panel as the common ancestor: Label and A get
    // exits, B gets an enter, and Panel hears nothing. With no old or new target there is no
    // common ancestor, so the whole chain is told.
    if (old && target)
        for (SceneObject* o = old; o && !common; o = o->parent())
            if (IsAncestorOrSelf(o, target)) common = o;
    // The chain is collected before any call, because an exit handler may destroy or reparent an
    // object and break the walk through parents.
    std::vector<Ref<SceneObject>> leaving;
    for (SceneObject* o = old; o && o != common; o = o->parent()) leaving.emplace_back(o);
    for (const Ref<SceneObject>& o : leaving) {
        Execute<PointerExitHandler>(o.get(), [&](PointerExitHandler& h) { h.OnPointerExit(d); });
        d.hovered.erase(std::remove(d.hovered.begin(), d.hovered.end(), o), d.hovered.end());
    }
    // Forget hovered objects that are gone.
    d.hovered.erase(std::remove_if(d.hovered.begin(), d.hovered.end(), [](const Ref<SceneObject>& o) { return !o; }),
                    d.hovered.end());
    // Exit handlers still see the old object in pointerEnter; enter handlers see the new one.
    d.pointerEnter = target;
    if (!target) {
        d.hovered.clear();
        return;
    }
    std::vector<Ref<SceneObject>> entering;
    for (SceneObject* o = target; o && o != common; o = o->parent()) entering.emplace_back(o);
    // The list runs from child to ancestor, so inserting it backwards at the front keeps hovered
    // innermost first.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) d.hovered.insert(d.hovered.begin(), *it);
    for (const Ref<SceneObject>& o : entering)
        Execute<PointerEnterHandler>(o.get(), [&](PointerEnterHandler& h) { h.OnPointerEnter(d); });
}

void EventSystem::PointerDown(int pointerId, const Vector2& position) {
    PointerEventData& d = Data(pointerId, position);
    // A press while one is still open (a lost release) closes the old one first.
    if (d.pointerPress || d.pointerDrag) ReleasePress(d, d.pointerEnter.get());

    d.pointerCurrentRaycast = TopHit(position);
    SceneObject* over = d.pointerCurrentRaycast.gameObject.get();
    UpdateHover(d, over);

    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    // Restored on each press before handlers run, so a handler such as OnInitializePotentialDrag
    // can clear it for this gesture alone.
    d.useDragThreshold = true;
    d.pressPosition = position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;

    SceneObject* pressed = ExecuteHierarchy<PointerDownHandler>(over, [&](PointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles only clicks still becomes the press target, which ReleasePress needs
    // to deliver the click.
    if (!pressed) pressed = HandlerObject<PointerClickHandler>(over);

    const float now = Time::realtimeSinceStartup();
    if (pressed && pressed == d.pointerPress.get() && now - d.clickTime < kDoubleClickSeconds) ++d.clickCount;
    else d.clickCount = 1;
    d.clickTime = now;

    d.pointerPress = pressed;
    d.rawPointerPress = over;
    // Chosen separately from the press target: pressing a button inside a scroll view can press
    // the button and drag the view. Only a DragHandler qualifies an object; BeginDragHandler alone
    // does not.
    d.pointerDrag = HandlerObject<DragHandler>(over);
    if (SceneObject* drag = d.pointerDrag.get())
        Execute<InitializePotentialDragHandler>(drag, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::ProcessDrag(PointerEventData& d) {
    SceneObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        // Distance is measured from the press, not from the last event. With a threshold of 10,
        // two moves of 6 pixels the same way give 6, then 12, and the second begins the drag.
        const float moved = (d.position - d.pressPosition).magnitude();
        if (d.useDragThreshold && moved < pixelDragThreshold) return;
        Execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // A drag taken over by another object ends the press of the first one, without a click.
    if (d.pointerPress.get() != d.pointerDrag.get()) {
        // Skipped when one object is both press and drag target, so its press lasts through the
        // drag and the release can still click it.
        if (SceneObject* press = d.pointerPress.get()) Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    // Read again because the handlers above may have destroyed the drag target. The move that
    // begins a drag also delivers its first OnDrag.
    if (SceneObject* still = d.pointerDrag.get()) Execute<DragHandler>(still, [&](DragHandler& h) { h.OnDrag(d); });
}

void EventSystem::PointerMove(int pointerId, const Vector2& position) {
    PointerEventData& d = Data(pointerId, position);
    d.pointerCurrentRaycast = TopHit(position);
    UpdateHover(d, d.pointerCurrentRaycast.gameObject.get());
    if (d.pointerDrag && d.IsPointerMoving()) ProcessDrag(d);
}

void EventSystem::ReleasePress(PointerEventData& d, SceneObject* over) {
    if (SceneObject* press = d.pointerPress.get()) Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(d); });
    // The click target is looked up from the object under the release and must match the press.
    // Releasing over a button's label climbs to the button and clicks; releasing over a neighbour
    // does not.
    SceneObject* clickHandler = HandlerObject<PointerClickHandler>(over);
    if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick)
        Execute<PointerClickHandler>(clickHandler, [&](PointerClickHandler& h) { h.OnPointerClick(d); });
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    // A press that stayed below the threshold never began a drag, so it gets no OnEndDrag.
    // Handlers here still see dragging and pointerDrag set, but the press already cleared.
    if (d.dragging)
        if (SceneObject* drag = d.pointerDrag.get()) Execute<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.pointerDrag.Reset();
}

void EventSystem::PointerUp(int pointerId, const Vector2& position) {
    PointerEventData& d = Data(pointerId, position);
    d.pointerCurrentRaycast = TopHit(position);
    SceneObject* over = d.pointerCurrentRaycast.gameObject.get();
    // Delivers the last movement before the release, so the drag ends at the final position; this
    // step can also be the one that crosses the threshold.
    if (d.pointerDrag && d.IsPointerMoving()) ProcessDrag(d);
    ReleasePress(d, over);
    if (pointerId >= 0) UpdateHover(d, nullptr);  // a lifted finger hovers nothing
    else UpdateHover(d, over);
}

void EventSystem::Click(int pointerId, const Vector2& position) {
    PointerDown(pointerId, position);
    PointerUp(pointerId, position);
}

void EventSystem::Scroll(const Vector2& position, const Vector2& delta) {
    // The wheel shares the left mouse button's record, so scrolling also updates that pointer's
    // position and hover.
    PointerEventData& d = Data(-1, position);
    d.pointerCurrentRaycast = TopHit(position);
    UpdateHover(d, d.pointerCurrentRaycast.gameObject.get());
    d.scrollDelta = delta;
    ExecuteHierarchy<ScrollHandler>(d.pointerCurrentRaycast.gameObject.get(), [&](ScrollHandler& h) { h.OnScroll(d); });
    // Cleared so that later events of this pointer do not carry the old wheel turn.
    d.scrollDelta = {};
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    // Answers from the stored raycast without casting again; an unknown pointer, or a target
    // destroyed since, gives false.
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pointerCurrentRaycast.isUI && it->second.pointerCurrentRaycast.gameObject;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

} // namespace engine

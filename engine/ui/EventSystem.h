#pragma once
#include <functional>
#include <map>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class UIModule;

// Routes pointers (mouse and touches) to the top-most thing under them: press, release, click,
// drag (past a threshold) and enter/exit, each to the first object up the hierarchy that handles
// it. UI elements come first; where no UI element takes the pointer, a 3D collider carrying a
// handler does, through the world raycaster (the camera's screen ray). A graphic without
// handlers, such as a full-screen blocker, swallows the pointer.
// Positions are screen pixels, origin bottom-left, y up. Handlers run inside these calls.
class EventSystem {
public:
    using WorldRaycaster = std::function<bool(const Vector2& screenPoint, RaycastResult& hit)>;

    explicit EventSystem(UIModule& ui) : ui_(ui) {}

    // Pointer ids: touches from 0, mouse buttons -1 (left), -2 (right), -3 (middle). A touch's
    // hover ends with its release; the mouse keeps hovering. Controls answer the left button
    // and touches only.
    void PointerDown(int pointerId, const Vector2& position);
    void PointerMove(int pointerId, const Vector2& position);
    void PointerUp(int pointerId, const Vector2& position);
    // Press and release at one place.
    void Click(int pointerId, const Vector2& position);
    // A wheel turn over a position (y > 0: away from the user).
    void Scroll(const Vector2& position, const Vector2& delta);

    // Whether the pointer is over a UI element (as of its last event).
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Everything under a screen point, top-most first (UI, then the world hit if any).
    std::vector<RaycastResult> RaycastAll(const Vector2& position) const;
    // The state of a pointer that has sent events, or nullptr.
    const PointerEventData* pointer(int pointerId) const;

    void SetWorldRaycaster(WorldRaycaster raycaster) { worldRaycaster_ = std::move(raycaster); }
    // Ends every gesture without sending events (scene loads).
    void Reset() { pointers_.clear(); }

    // Pixels a pointer must move from its press before a drag begins.
    float pixelDragThreshold = 10;

private:
    PointerEventData& Data(int pointerId, const Vector2& position);
    RaycastResult TopHit(const Vector2& position) const;
    void UpdateHover(PointerEventData& data, SceneObject* target);
    void ProcessDrag(PointerEventData& data);
    void ReleasePress(PointerEventData& data, SceneObject* over);

    UIModule& ui_;
    WorldRaycaster worldRaycaster_;
    std::map<int, PointerEventData> pointers_;
};

} // namespace engine

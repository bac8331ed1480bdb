#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

// What the handlers learn about one pointer (mouse or touch) and its current gesture.
// Positions are screen pixels, origin bottom-left, y up.
class PointerEventData {
public:
    enum class InputButton { Left, Right, Middle };

    // Touches count from 0; the mouse buttons are -1 (left), -2 (right) and -3 (middle).
    int pointerId = -1;
    // Touches act as the left button.
    InputButton button() const {
        return pointerId == -2 ? InputButton::Right : pointerId == -3 ? InputButton::Middle : InputButton::Left;
    }
    Vector2 position{};
    // Movement since the last event of this pointer.
    Vector2 delta{};
    Vector2 pressPosition{};
    // Wheel movement for OnScroll (y > 0: away from the user).
    Vector2 scrollDelta{};
    // Real time of the last press, and presses in a row on the same object.
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    // The drag starts only past the event system's threshold; a handler may clear it on
    // OnInitializePotentialDrag to begin dragging at once.
    bool useDragThreshold = true;

    // Object under the pointer that got OnPointerEnter last.
    Ref<SceneObject> pointerEnter;
    // Object that got the press (its handler), and the object actually hit.
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> rawPointerPress;
    // Object that gets the drag events.
    Ref<SceneObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Objects the pointer is over (each got OnPointerEnter), innermost first.
    std::vector<Ref<SceneObject>> hovered;

    // A handler that used the event may say so; routing does not depend on it.
    bool used = false;
    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
};

} // namespace engine

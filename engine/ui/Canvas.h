#pragma once
#include "engine/core/Component.h"

namespace engine {

class RectTransform;

// The root of a UI tree drawn over the 3D view (screen-space overlay). A root canvas fills the
// screen: its rectangle is the screen size divided by the scale factor and its world space is
// screen pixels. Canvases draw in sortingOrder order (higher on top); a nested canvas draws with
// its parent unless it overrides the sorting.
class Canvas : public Behaviour {
    ENGINE_COMPONENT(Canvas, Behaviour)
public:
    int sortingOrder = 0;
    // A nested canvas with this set draws (and takes pointers) at its own sortingOrder.
    bool overrideSorting = false;

    // Screen pixels per canvas unit (set by a CanvasScaler, else 1); the root's for nested canvases.
    float scaleFactor() const;
    void SetScaleFactor(float s);
    bool isRootCanvas() const;
    // The outermost enabled canvas above or at this one.
    Canvas* rootCanvas() const;
    // The canvas whose sorting this one follows (itself when root or overriding).
    const Canvas* sortingCanvas() const;
    RectTransform* rectTransform() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float scaleFactor_ = 1;
};

} // namespace engine

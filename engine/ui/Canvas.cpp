/*
 * Finds a canvas's root and sorting canvas by walking up the transform parents on each call, so
 * reparenting or disabling a canvas takes effect at once. Enabled canvases are registered with the
 * UIModule.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIModule.h"

namespace engine {

ENGINE_REGISTER(Canvas) {
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("overrideSorting", &Canvas::overrideSorting);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // The recursion goes one step at most, since the root is its own root.
    return root == this ? scaleFactor_ : root->scaleFactor();
}

void Canvas::SetScaleFactor(float s) { scaleFactor_ = s > 0 ? s : 1; }

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* c = p->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    return root;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

const Canvas* Canvas::sortingCanvas() const {
    for (const Canvas* c = this; c;) {
        // Climbs one enabled canvas at a time and stops at the first that overrides sorting or is
        // the root.
        if (c->overrideSorting || c->isRootCanvas()) return c;
        Canvas* up = nullptr;
        for (Transform* p = c->transform()->parent(); p && !up; p = p->parent())
            if (auto* pc = p->gameObject()->GetComponent<Canvas>(); pc && pc->isActiveAndEnabled()) up = pc;
        c = up;
    }
    return this;
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() { UIModule::Get().RegisterCanvas(this); }
void Canvas::OnDisable() {
    // Find may return null, and then there is nothing to unregister from.
    if (UIModule* m = UIModule::Find()) m->UnregisterCanvas(this);
}

} // namespace engine

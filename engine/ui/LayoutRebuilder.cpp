/*
 * Runs layout as two full walks down the tree, one per axis, then lets the root RectTransform
 * write the resulting positions. During the walks, groups and fitters can ask for the sizes of an
 * element. Each answer is worked out anew from the element's enabled components, and a group's
 * answer may in turn depend on its children.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
LayoutElement* ElementOn(const RectTransform& rt) {
    auto* le = rt.GetComponent<LayoutElement>();
    return le && le->enabled() ? le : nullptr;
}
LayoutGroup* GroupOn(const RectTransform& rt) {
    auto* g = rt.GetComponent<LayoutGroup>();
    return g && g->enabled() ? g : nullptr;
}
float Override(const LayoutElement* le, int axis, float LayoutElement::*w, float LayoutElement::*h) {
    // -1 stands for "not overridden", the same as an unset field, so callers test one condition
    // for both cases.
    if (!le) return -1;
    return axis == 0 ? le->*w : le->*h;
}
} // namespace

float LayoutRebuilder::MinSize(const RectTransform& rt, int axis) {
    const float o = Override(ElementOn(rt), axis, &LayoutElement::minWidth, &LayoutElement::minHeight);
    // Zero counts as an override; only negative values fall through to the group.
    if (o >= 0) return o;
    if (const LayoutGroup* g = GroupOn(rt)) return g->MinSize(axis);
    return 0;
}

float LayoutRebuilder::PreferredSize(const RectTransform& rt, int axis) {
    float pref = Override(ElementOn(rt), axis, &LayoutElement::preferredWidth, &LayoutElement::preferredHeight);
    if (pref < 0) {
        if (const LayoutGroup* g = GroupOn(rt)) {
            pref = g->PreferredSize(axis);
        } else {
            pref = 0;
            std::vector<Graphic*> graphics;
            rt.gameObject()->GetComponents(graphics);
            // Several graphics on one object share its rectangle, so the largest need wins instead
            // of the sum. They are asked only when no enabled group is present.
            for (Graphic* gr : graphics)
                if (gr->enabled()) pref = std::max(pref, axis == 0 ? gr->preferredWidth() : gr->preferredHeight());
        }
    }
    // The preferred size is never below the minimum: preferred 50 with minimum 80 gives 80.
    return std::max(MinSize(rt, axis), pref);
}

float LayoutRebuilder::FlexibleSize(const RectTransform& rt, int axis) {
    const float o = Override(ElementOn(rt), axis, &LayoutElement::flexibleWidth, &LayoutElement::flexibleHeight);
    if (o >= 0) return o;
    if (const LayoutGroup* g = GroupOn(rt)) return g->FlexibleSize(axis);
    return 0;
}

void LayoutRebuilder::Controllers(RectTransform& rt, int axis) {
    if (!rt.gameObject()->activeInHierarchy()) return;
    // The fitter goes before the group so that the group places its children in the fitted
    // rectangle. The children come last, because their own layout depends on the size given here.
    if (auto* f = rt.GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Fit(axis);
    if (LayoutGroup* g = GroupOn(rt)) g->SetLayout(axis);
    Transform* t = rt.transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* c = t->GetChild(i)->gameObject()->GetComponent<RectTransform>()) Controllers(*c, axis);
}

void LayoutRebuilder::Rebuild(RectTransform& root) {
    Controllers(root, 0);
    // Needs the widths of the whole tree to be final, so the two walks cannot be merged into one.
    Controllers(root, 1);
    root.Refresh();
}

} // namespace engine

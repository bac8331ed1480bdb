/*
 * Measures and places children along a line. Calc adds up the children's sizes along the line and
 * takes the largest across it, and the size queries return parts of that result. SetLayout uses
 * the same ChildSizes figures, so measuring and placing agree. Across the line each child is
 * fitted on its own; along it, the children share whatever space lies between the minimum, the
 * preferred total and the actual size.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(HorizontalOrVerticalLayoutGroup) {
    t.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
    t.Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
    t.Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
    t.Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
    t.Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
    t.Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    if (!control) {
        // The child's own size serves as both minimum and preferred, so an uncontrolled child's
        // slot never shrinks.
        min = preferred = child.sizeDelta()[axis];
        flexible = 0;
    } else {
        min = LayoutRebuilder::MinSize(child, axis);
        preferred = LayoutRebuilder::PreferredSize(child, axis);
        flexible = LayoutRebuilder::FlexibleSize(child, axis);
    }
    if (expand) flexible = std::max(flexible, 1.0f);
}

HorizontalOrVerticalLayoutGroup::Totals HorizontalOrVerticalLayoutGroup::Calc(int axis) const {
    const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // True when the axis is at right angles to the line: height for a row, width for a column.
    const bool across = isVertical() != (axis == 1);
    Totals t{pad, pad, 0};
    const auto children = LayoutChildren();
    for (RectTransform* c : children) {
        float mn = 0, pr = 0, fl = 0;
        ChildSizes(*c, axis, mn, pr, fl);
        if (across) {
            t.min = std::max(mn + pad, t.min);
            t.preferred = std::max(pr + pad, t.preferred);
            t.flexible = std::max(fl, t.flexible);
        } else {
            // Children of 50 and 30 with spacing 10 and a padding of 20 in total add up to 20 + 60
            // + 40 = 120; the gap after the last child is taken off below, leaving 110.
            t.min += mn + spacing;
            t.preferred += pr + spacing;
            t.flexible += fl;
        }
    }
    if (!across && !children.empty()) {
        t.min -= spacing;
        t.preferred -= spacing;
    }
    // SetLayout divides by preferred minus minimum, which must not be negative.
    t.preferred = std::max(t.min, t.preferred);
    return t;
}

float HorizontalOrVerticalLayoutGroup::MinSize(int axis) const { return Calc(axis).min; }
float HorizontalOrVerticalLayoutGroup::PreferredSize(int axis) const { return Calc(axis).preferred; }
float HorizontalOrVerticalLayoutGroup::FlexibleSize(int axis) const { return Calc(axis).flexible; }

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const float size = axis == 0 ? rt->rect().width : rt->rect().height;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool across = isVertical() != (axis == 1);
    auto children = LayoutChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());

    if (across) {
        const float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* c : children) {
            float mn = 0, pr = 0, fl = 0;
            ChildSizes(*c, axis, mn, pr, fl);
            // A flexible child may fill the inner space, others stop at their preferred size, and
            // none goes below its minimum. With 80 inside, a minimum of 20 and a preferred size of
            // 50, the result is 50, or 80 when flexible. The inner max keeps the upper bound from
            // falling below the lower one, which std::clamp requires.
            const float required = std::clamp(inner, mn, std::max(mn, fl > 0 ? size : pr));
            const float start = StartOffset(axis, required);
            if (control) SetChildAlongAxis(*c, axis, start, required);
            else SetChildAlongAxis(*c, axis, start + (required - c->sizeDelta()[axis]) * alignment);
        }
        return;
    }

    const Totals t = Calc(axis);
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float perFlexible = 0;
    const float surplus = size - t.preferred;
    if (surplus > 0) {
        // With nobody to take the surplus, the whole line is aligned instead. The padding is
        // subtracted because Calc included it in the total.
        if (t.flexible == 0) pos = StartOffset(axis, t.preferred - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
        else perFlexible = surplus / t.flexible;
    }
    // 0 at the minimum total and 1 from the preferred total on: a size of 150 between 100 and 200
    // gives 0.5. Equal totals are excluded to avoid dividing by zero.
    const float lerp = t.min != t.preferred ? Mathf::Clamp01((size - t.min) / (t.preferred - t.min)) : 0;
    for (RectTransform* c : children) {
        float mn = 0, pr = 0, fl = 0;
        ChildSizes(*c, axis, mn, pr, fl);
        // With a surplus of 60, children of flexibility 1 and 2 get 20 and 40 on top of their
        // preferred sizes.
        const float childSize = mn + (pr - mn) * lerp + fl * perFlexible;
        if (control) SetChildAlongAxis(*c, axis, pos, childSize);
        else SetChildAlongAxis(*c, axis, pos + (childSize - c->sizeDelta()[axis]) * alignment);
        pos += childSize + spacing;
    }
}

} // namespace engine

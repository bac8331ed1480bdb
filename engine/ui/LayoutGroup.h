#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectOffset.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class RectTransform;

// Places the active children of its object (those not ignoring layout) inside its rectangle,
// less the padding. Axis 0 is horizontal, 1 vertical. The UI runs the layout every frame:
// horizontal sizes first, then vertical ones (text heights depend on widths).
class LayoutGroup : public Behaviour {
    ENGINE_COMPONENT(LayoutGroup, Behaviour)
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Sizes this group needs along an axis, padding included.
    virtual float MinSize(int axis) const = 0;
    virtual float PreferredSize(int axis) const = 0;
    virtual float FlexibleSize(int axis) const { (void)axis; return 0; }
    // Places the children along an axis.
    virtual void SetLayout(int axis) = 0;

    RectTransform* rectTransform() const;
    // The children the group places, in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;

protected:
    // Offset from the start edge (left or top) of content of the given size, by the alignment.
    float StartOffset(int axis, float requiredWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    // Puts a child at an inset from the left (axis 0) or top (axis 1) edge; size < 0 keeps its size.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size = -1);
};

} // namespace engine

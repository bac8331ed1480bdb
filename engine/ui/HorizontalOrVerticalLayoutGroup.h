#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine {

// Children in a row or a column with spacing between them. With childControl on an axis the
// group sets the children's sizes from their min / preferred / flexible sizes (shrinking toward
// the minimum when space is short, sharing extra space by flexibility); otherwise the children
// keep their own sizes. childForceExpand makes every child at least flexible 1.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    ENGINE_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool reverseArrangement = false;

    float MinSize(int axis) const override;
    float PreferredSize(int axis) const override;
    float FlexibleSize(int axis) const override;
    void SetLayout(int axis) override;

protected:
    virtual bool isVertical() const = 0;

private:
    struct Totals {
        float min = 0, preferred = 0, flexible = 0;
    };
    Totals Calc(int axis) const;
    void ChildSizes(const RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;
};

} // namespace engine

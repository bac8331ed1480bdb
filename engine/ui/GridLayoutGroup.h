#pragma once
#include "engine/assets/FieldCodec.h"
#include "engine/math/Vector2.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

// Children in a grid of equal cells, filled row by row (or column by column) from a corner.
// The number of columns or rows may be fixed; otherwise as many cells fit the width / height.
class GridLayoutGroup : public LayoutGroup {
    ENGINE_COMPONENT(GridLayoutGroup, LayoutGroup)
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    // Columns or rows for the fixed constraints, >= 1.
    int constraintCount = 2;

    float MinSize(int axis) const override;
    float PreferredSize(int axis) const override;
    void SetLayout(int axis) override;

private:
    int Columns(bool preferred) const;
};

template <> struct EnumNames<GridLayoutGroup::Corner> {
    static std::vector<std::string> names() { return {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"}; }
};
template <> struct EnumNames<GridLayoutGroup::Axis> {
    static std::vector<std::string> names() { return {"Horizontal", "Vertical"}; }
};
template <> struct EnumNames<GridLayoutGroup::Constraint> {
    static std::vector<std::string> names() { return {"Flexible", "FixedColumnCount", "FixedRowCount"}; }
};

} // namespace engine

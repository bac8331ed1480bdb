/*
 * Measures a grid of equal cells and places the children in it. The width is settled first,
 * because in flexible mode the number of rows, and with it the height, follows from the width the
 * rectangle already has. SetLayout therefore does nothing for axis 0 and sets both positions and
 * sizes on axis 1. It finds how many cells fit, reduces that to the block the children really use,
 * aligns the block and fills it.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(GridLayoutGroup) {
    t.Field("startCorner", &GridLayoutGroup::startCorner);
    t.Field("startAxis", &GridLayoutGroup::startAxis);
    t.Field("cellSize", &GridLayoutGroup::cellSize);
    t.Field("spacing", &GridLayoutGroup::spacing);
    t.Field("constraint", &GridLayoutGroup::constraint);
    t.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

namespace {
// Rounds up: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }
} // namespace

int GridLayoutGroup::Columns(bool preferred) const {
    const int n = static_cast<int>(LayoutChildren().size());
    const int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) return count;
    if (constraint == Constraint::FixedRowCount) return CeilDiv(n, count);
    // A flexible grid prefers to be about square: 10 children give a root of 3.16, so 4 columns.
    // Its minimum is a single column.
    return preferred ? std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))))) : 1;
}

float GridLayoutGroup::MinSize(int axis) const {
    // Every column is counted with a gap and the surplus gap is taken off again: 3 columns of 100
    // with spacing 10 need 110 × 3 - 10 = 320 plus padding.
    if (axis == 0) return static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * Columns(false) - spacing.x;
    return PreferredSize(1);
}

float GridLayoutGroup::PreferredSize(int axis) const {
    if (axis == 0) return static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * Columns(true) - spacing.x;
    const int n = static_cast<int>(LayoutChildren().size());
    const int count = std::max(1, constraintCount);
    int rows = 0;
    if (constraint == Constraint::FixedColumnCount) rows = CeilDiv(n, count);
    else if (constraint == Constraint::FixedRowCount) rows = count;
    else {
        const RectTransform* rt = rectTransform();
        const float width = rt ? rt->rect().width : 0;
        // Adding one spacing makes up for the last column having no gap after it, and 0.001
        // absorbs rounding. A width of 320 with cells of 100 and spacing 10 gives 330.001 / 110,
        // so 3 per row; without the margin a slightly low quotient would floor to 2.
        const int perRow = std::max(1, Mathf::FloorToInt((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
        rows = CeilDiv(n, perRow);
    }
    return static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * rows - spacing.y;
}

void GridLayoutGroup::SetLayout(int axis) {
    // Both axes are placed together, once the widths are known.
    if (axis != 1) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const auto children = LayoutChildren();
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    const float width = rt->rect().width, height = rt->rect().height;
    const int count = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        // With too few children to fill one row, cellsY stays 1.
        if (n > cellsX) cellsY = CeilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        if (n > cellsY) cellsX = CeilDiv(n, cellsY);
    } else {
        cellsX = cellSize.x + spacing.x <= 0
                     ? INT_MAX
                     : std::max(1, Mathf::FloorToInt((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
        cellsY = cellSize.y + spacing.y <= 0
                     ? INT_MAX
                     : std::max(1, Mathf::FloorToInt((height - padding.vertical() + spacing.y + 0.001f) / (cellSize.y + spacing.y)));
    }
    // Relies on the order of the Corner values: odd ones are on the right, and the last two are at
    // the bottom.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMain = 0, actualX = 0, actualY = 0;
    if (startAxis == Axis::Horizontal) {
        perMain = cellsX;
        // Limits the block to cells in use, so that alignment ignores empty ones. With 5 children,
        // 3 columns and room for 4 rows, the block is 3 × 2.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, CeilDiv(n, perMain));
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, CeilDiv(n, perMain));
    }
    const float reqX = actualX * cellSize.x + (actualX - 1) * spacing.x;
    const float reqY = actualY * cellSize.y + (actualY - 1) * spacing.y;
    const float startX = StartOffset(0, reqX), startY = StartOffset(1, reqY);
    for (int i = 0; i < n; ++i) {
        int px = 0, py = 0;
        if (startAxis == Axis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors the cell index for the right-hand corners: in 3 columns, index 0 becomes 2. The
        // next line does the same for the bottom corners.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(*children[i], 0, startX + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(*children[i], 1, startY + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

} // namespace engine

/*
 * Builds small element trees, lets the layout pass place them and compares the resulting
 * rectangles with sums worked out by hand. Group settings and child sizes are set first, then
 * UpdateLayout() writes the rectangles, so it is called again after each change before anything is
 * measured. Positions are read relative to the container's top-left corner, which keeps the
 * expected numbers independent of where the container sits on the screen.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace engine;

namespace {
// Compares within a thousandth because shares such as 200 / 3 are not exact in floating point.
// Both arguments are copied first, so each is evaluated once, and the do-while makes the macro a
// single statement.
#define EXPECT_RECT(got, want)                          \
    do {                                                \
        const Rect g_ = (got), w_ = (want);             \
        EXPECT_NEAR(g_.x, w_.x, 1e-3f);                 \
        EXPECT_NEAR(g_.y, w_.y, 1e-3f);                 \
        EXPECT_NEAR(g_.width, w_.width, 1e-3f);         \
        EXPECT_NEAR(g_.height, w_.height, 1e-3f);       \
    } while (0)
} // namespace

class LayoutTest : public UIFixture {
protected:
    // Lower-left corner of a child relative to the container's top-left corner, y down (as
    // designers read a layout), and its size.
    static Rect FromTopLeft(const RectTransform& container, const RectTransform& child) {
        // World y grows upwards, so y here is the gap between the two top edges: 0 for a child
        // flush with the top, growing as it moves down.
        const Rect c = container.worldRect(), r = child.worldRect();
        return Rect(r.x - c.x, c.yMax() - r.yMax(), r.width, r.height);
    }
};

TEST_F(LayoutTest, RowsAndColumnsShareTheSpace) {
    RectTransform* row = Element("Row", nullptr, {0, 0}, {300, 50});
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // Takes 20 from the width and 10 from the height, which leaves the children 40 of the row's
    // 50.
    h->padding = {10, 10, 5, 5};
    h->spacing = 10;
    h->childControlWidth = true;
    h->childControlHeight = true;
    RectTransform* a = Element("A", row->transform(), {0, 0}, {0, 0});
    RectTransform* b = Element("B", row->transform(), {0, 0}, {0, 0});
    RectTransform* c = Element("C", row->transform(), {0, 0}, {0, 0});
    auto* fixed = b->gameObject()->AddComponent<LayoutElement>();
    // A preferred width with no flexible share pins B at 60 whatever room is left over.
    fixed->preferredWidth = 60;
    fixed->flexibleWidth = 0;
    // With forced expansion off, only the weights 1 and 2 below divide the spare width.
    h->childForceExpandWidth = false;
    a->gameObject()->AddComponent<LayoutElement>()->flexibleWidth = 1;
    c->gameObject()->AddComponent<LayoutElement>()->flexibleWidth = 2;
    ui->UpdateLayout();
    // 300 - 20 padding - 20 spacing - 60 fixed = 200 left: 1/3 to A, 2/3 to C.
    EXPECT_RECT(FromTopLeft(*row, *a), Rect(10, 5, 200.0f / 3, 40));
    EXPECT_RECT(FromTopLeft(*row, *b), Rect(10 + 200.0f / 3 + 10, 5, 60, 40));
    // C is checked from the right: it ends at the padding, 290, and is 400 / 3 wide, so it starts
    // near 156.67.
    EXPECT_NEAR(FromTopLeft(*row, *c).x, 300 - 10 - 400.0f / 3, 1e-3f);

    // A column of fixed-height items centred, and a fitter that wraps the column around them.
    RectTransform* col = Element("Column", nullptr, {0, 0}, {100, 400});
    auto* v = col->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->childAlignment = TextAnchor::MiddleCenter;
    v->childForceExpandHeight = false;
    v->childForceExpandWidth = false;
    v->spacing = 4;
    RectTransform* i1 = Element("I1", col->transform(), {0, 0}, {40, 30});
    RectTransform* i2 = Element("I2", col->transform(), {0, 0}, {60, 30});
    ui->UpdateLayout();
    // The column keeps its children's own sizes. They need 30 + 4 + 30 = 64 of 400, so the first
    // starts at (400 - 64) / 2 = 168 and the second 34 further down. Each is centred across the
    // 100 width by itself.
    EXPECT_RECT(FromTopLeft(*col, *i1), Rect(30, 168, 40, 30));
    EXPECT_RECT(FromTopLeft(*col, *i2), Rect(20, 202, 60, 30));
    col->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    ui->UpdateLayout();
    EXPECT_FLOAT_EQ(col->size().y, 64.0f);
    i2->gameObject()->SetActive(false);  // inactive children take no room
    ui->UpdateLayout();
    // The spacing goes with the hidden child: one item has no gap, so 30 remains and not 34.
    EXPECT_FLOAT_EQ(col->size().y, 30.0f);
}

TEST_F(LayoutTest, GridFillsFromItsCorner) {
    // The in-play car list: three columns of 172 x 108 cells.
    RectTransform* grid = Element("Grid", nullptr, {0, 0}, {540, 400});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    // The cell size replaces the children's own 10 x 10. Three columns take 3 * 172 + 2 * 5 = 526
    // of the 540 width.
    g->cellSize = {172, 108};
    g->spacing = {5, 5};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(Element("Cell" + std::to_string(i), grid->transform(), {0, 0}, {10, 10}));
    ui->UpdateLayout();
    EXPECT_RECT(FromTopLeft(*grid, *cells[0]), Rect(0, 0, 172, 108));
    EXPECT_RECT(FromTopLeft(*grid, *cells[2]), Rect(354, 0, 172, 108));
    // Index 4 is row 1, column 1, so it lies one cell and one gap in each way: 172 + 5 and 108 +
    // 5.
    EXPECT_RECT(FromTopLeft(*grid, *cells[4]), Rect(177, 113, 172, 108));
    EXPECT_RECT(FromTopLeft(*grid, *cells[6]), Rect(0, 226, 172, 108));
    // Axis 1 is the height: seven cells in three columns make three rows, 334 in all, whatever the
    // grid's actual 400.
    EXPECT_FLOAT_EQ(g->PreferredSize(1), 3 * 108 + 2 * 5);

    // Column by column from the lower-right corner, as many rows as fit.
    g->constraint = GridLayoutGroup::Constraint::Flexible;
    g->startCorner = GridLayoutGroup::Corner::LowerRight;
    g->startAxis = GridLayoutGroup::Axis::Vertical;
    // The start corner only sets the filling order; this alignment pushes the block of cells
    // against the lower right, leaving the spare room at the left and top.
    g->childAlignment = TextAnchor::LowerRight;
    ui->UpdateLayout();
    // 400 tall fits 3 rows; 7 cells need 3 columns.
    EXPECT_RECT(FromTopLeft(*grid, *cells[0]), Rect(540 - 172, 400 - 108, 172, 108));
    // Cell 1 goes above cell 0, its top 108 + 5 + 108 = 221 from the bottom. Cell 3 opens the next
    // column to the left, 172 + 5 + 172 = 349 from the right edge.
    EXPECT_RECT(FromTopLeft(*grid, *cells[1]), Rect(540 - 172, 400 - 221, 172, 108));
    EXPECT_RECT(FromTopLeft(*grid, *cells[3]), Rect(540 - 349, 400 - 108, 172, 108));
}

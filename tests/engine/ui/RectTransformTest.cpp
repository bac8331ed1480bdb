/*
 * Checks how rectangles are placed from anchors, pivot, anchored position and size delta, and how
 * a canvas scaler turns design units into screen pixels. Elements come from the fixture's Element
 * helper, are changed through their setters or their Transform, and are then compared as world
 * rectangles with a lower-left origin and y pointing up. The fixture screen is 800 x 600, so a
 * centred element with no offset has its middle at (400, 300). Changes to the scaler or to the
 * Transform are followed by UpdateLayout before the resulting rectangles and scales are checked.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"

using namespace engine;

namespace {
// Compares within a thousandth because the rectangles come from float arithmetic. The checks are
// non-fatal, so one failure still reports the remaining sides.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

struct PlacementCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect world;  // inside a 400 x 200 parent whose lower-left corner is at (200, 200)
};
} // namespace

class RectTransformTest : public UIFixture {};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangle) {
    // Anchors pick a point or span in the parent, the anchored position shifts the pivot from
    // there, and the size delta is added to the anchored span. For the top-left case the anchor is
    // (200, 400), the pivot lands on (210, 390), and a height of 40 below it gives y = 350. With
    // stretched margins the width is 400 - 20 = 380 and the height 200 - 40 = 160.
    const PlacementCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},
        {"offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -20}, {100, 50}, {380, 255, 100, 50}},
        {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {80, 40}, {210, 350, 80, 40}},
        {"bottom-right, pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {50, 50}, {550, 200, 50, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {210, 220, 380, 160}},
        {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {200, 370, 400, 30}},
        {"pivot moves the rectangle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {400, 300, 100, 50}},
    };
    RectTransform* parent = Element("Parent", nullptr, {0, 0}, {400, 200});
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Created with zero size and centre anchors; the setters below replace all of these before
        // the rectangle is read.
        RectTransform* rt = Element(c.name, parent->transform(), {0, 0}, {0, 0});
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(rt->worldRect(), c.world);
    }
}

TEST_F(RectTransformTest, ChildrenFollowTheParentAndTransformMovesAreKept) {
    RectTransform* parent = Element("Parent", nullptr, {0, 0}, {400, 200});
    RectTransform* bar = Element("Bar", parent->transform(), {0, 0}, {0, 20});
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    parent->SetSizeDelta({600, 300});
    // The parent now spans (100, 150) to (700, 450). The bar takes its full width, and its pivot
    // on the top edge puts y at 450 - 20 = 430.
    ExpectRect(bar->worldRect(), {100, 430, 600, 20});

    // Moving the Transform in code moves the anchored position with it, and survives the layout.
    RectTransform* marker = Element("Marker", parent->transform(), {0, 0}, {10, 10});
    marker->transform()->SetLocalPosition({50, -25, 0});
    EXPECT_EQ(marker->anchoredPosition(), Vector2(50, -25));
    ui->UpdateLayout();
    // The centre is (400 + 50, 300 - 25) = (450, 275), and half of the 10 x 10 size is taken off
    // each axis.
    ExpectRect(marker->worldRect(), {445, 270, 10, 10});
    // A world position is a screen point under an unscaled screen canvas.
    marker->transform()->SetPosition({100, 100, 0});
    ui->UpdateLayout();
    ExpectRect(marker->worldRect(), {95, 95, 10, 10});

    // Offsets edit the corners.
    RectTransform* panel = Element("Panel", parent->transform(), {0, 0}, {0, 0});
    panel->SetAnchors({0, 0}, {1, 1});
    panel->SetOffsetMin({10, 20});
    panel->SetOffsetMax({-30, -40});
    // The offsets are measured from the matching parent corners: (100 + 10, 150 + 20) and (700 -
    // 30, 450 - 40), which leaves 560 x 240.
    ExpectRect(panel->worldRect(), {110, 170, 560, 240});
}

TEST_F(RectTransformTest, ScalerFitsTheDesignResolutionAndRotationIsHitTested) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {400, 300};
    RectTransform* box = Element("Box", nullptr, {50, 0}, {100, 50});
    ui->UpdateLayout();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    // At scale 2 the 50 unit offset becomes 100 pixels, so the centre is (500, 300) and the box
    // measures 200 x 100 pixels. The canvas's own size stays in design units.
    ExpectRect(box->worldRect(), {400, 250, 200, 100});
    EXPECT_EQ(canvasObject->GetComponent<RectTransform>()->size(), Vector2(400, 300));

    // A writable reference height: halving it doubles the scale.
    scaler->referenceResolution = {400, 150};
    scaler->matchWidthOrHeight = 1;
    ui->UpdateLayout();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 4.0f);

    // At scale 4 the box is 400 x 200 pixels. Turned by 90 degrees it reaches 100 pixels sideways
    // and 200 up from its centre, so the two probes at 150 would give the opposite answers if
    // rotation were ignored.
    box->transform()->SetLocalEulerAngles({0, 0, 90});
    ui->UpdateLayout();
    const Vector2 centre = Centre(50 * 4, 0);
    EXPECT_TRUE(box->ContainsScreenPoint(centre + Vector2(0, 150)));  // 200 tall once turned
    EXPECT_FALSE(box->ContainsScreenPoint(centre + Vector2(150, 0)));
}

TEST(CanvasScaler, ScaleForScreenSizes) {
    struct Case {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        Vector2 screen;
        float scale;
    };
    // Against the 800 x 600 reference a 1600 x 600 screen has a width ratio of 2 and a height
    // ratio of 1. A match of 0.5 gives their geometric mean, the square root of 2, not 1.5. Expand
    // takes the smaller ratio and Shrink the larger.
    const Case cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, {1600, 600}, 2.0f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, {1600, 600}, 1.0f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1600, 600}, 1.41421356f},
        {CanvasScaler::ScreenMatchMode::Expand, 0, {1600, 600}, 1.0f},
        {CanvasScaler::ScreenMatchMode::Shrink, 0, {1600, 600}, 2.0f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, {1280, 1200}, 2.0f},
    };
    // Used without a scene object or canvas: ComputeScale is driven by these fields and the screen
    // size passed in.
    CanvasScaler s;
    s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {800, 600};
    for (const Case& c : cases) {
        s.screenMatchMode = c.mode;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScale(c.screen), c.scale, 1e-4f);
    }
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 1.5f;
    // In constant pixel size mode the tiny screen and the reference resolution left over from
    // above have no effect on the result.
    EXPECT_FLOAT_EQ(s.ComputeScale({10, 10}), 1.5f);
}

#include <gtest/gtest.h>

#include <memory>

#include "UIFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {
float Area(const std::vector<UIQuad>& quads) {
    float a = 0;
    for (const UIQuad& q : quads) a += q.screen.width * q.screen.height;
    return a;
}
// Covered area of the quads inside a screen rectangle (top-left origin).
float AreaIn(const std::vector<UIQuad>& quads, const Rect& r) {
    float a = 0;
    for (const UIQuad& q : quads) {
        const float w = std::min(q.screen.xMax(), r.xMax()) - std::max(q.screen.xMin(), r.xMin());
        const float h = std::min(q.screen.yMax(), r.yMax()) - std::max(q.screen.yMin(), r.yMin());
        if (w > 0 && h > 0) a += w * h;
    }
    return a;
}
} // namespace

class DrawListTest : public UIFixture {
protected:
    std::shared_ptr<Sprite> Picture(Vector4 border = {}) {
        // A 64 x 64 picture at the corner of a 128 x 128 texture (the texture itself is the renderer's).
        return std::make_shared<Sprite>(nullptr, 128, 128, Rect(0, 0, 64, 64), border);
    }
};

TEST_F(DrawListTest, OrderOpacityAndMasks) {
    Image* back = ImageElement("Back", nullptr, {0, 0}, {200, 200});
    Image* front = ImageElement("Front", nullptr, {0, 0}, {100, 100});
    back->color = Color::red();
    front->color = Color(0, 0, 1, 0.5f);
    const auto& q = ui->BuildDrawList().quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].color, Color::red());
    EXPECT_EQ(q[1].screen, Rect(350, 250, 100, 100));  // top-left origin on an 800 x 600 screen
    EXPECT_EQ(q[1].uv, Rect(0, 0, 1, 1));

    // Sibling order is draw order; a higher canvas sorting order draws above.
    front->transform()->SetAsFirstSibling();
    EXPECT_EQ(ui->BuildDrawList().quads()[0].color.b, 1.0f);
    SceneObject* top = SceneObject::Create("Top");
    top->AddComponent<RectTransform>();
    top->AddComponent<Canvas>()->sortingOrder = 1;
    Image* overlay = ImageElement("Overlay", top->transform(), {0, 0}, {10, 10});
    canvas->sortingOrder = 2;
    ui->UpdateLayout();
    EXPECT_EQ(ui->BuildDrawList().quads()[0].screen, Rect(395, 295, 10, 10));
    (void)overlay;

    // Group opacity multiplies; a hidden branch draws nothing.
    auto* group = back->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    Image* child = ImageElement("Child", back->transform(), {90, 0}, {40, 40});
    const auto& q2 = ui->BuildDrawList().quads();
    ASSERT_EQ(q2.size(), 4u);
    EXPECT_FLOAT_EQ(q2[2].color.a, 0.5f);
    EXPECT_FLOAT_EQ(q2[3].color.a, 0.5f);

    // A mask trims what crosses its edge, texture coordinates included, and drops what lies outside.
    back->gameObject()->AddComponent<RectMask2D>();
    child->rectTransform()->SetAnchoredPosition({110, 0});  // half outside the 200-wide back
    ImageElement("Gone", back->transform(), {300, 0}, {20, 20});
    const auto& q3 = ui->BuildDrawList().quads();
    ASSERT_EQ(q3.size(), 4u);
    EXPECT_EQ(q3[3].screen, Rect(490, 280, 10, 40));
    EXPECT_FLOAT_EQ(q3[3].uv.width, 0.25f);
}

TEST_F(DrawListTest, SlicedAndHorizontalFill) {
    Image* panel = ImageElement("Panel", nullptr, {0, 0}, {200, 100});
    panel->sprite = Picture({16, 8, 16, 8});  // left, bottom, right, top
    panel->type = Image::Type::Sliced;
    const auto& q = ui->BuildDrawList().quads();
    ASSERT_EQ(q.size(), 9u);
    // Bottom-left cell first: 16 x 8 in the screen's lower-left corner of the rectangle.
    EXPECT_EQ(q[0].screen, Rect(300, 342, 16, 8));
    EXPECT_NEAR(q[0].uv.x, 0, 1e-6f);
    EXPECT_NEAR(q[0].uv.yMax(), 0.5f, 1e-6f);  // the sprite's bottom row
    EXPECT_NEAR(q[0].uv.width, 16.0f / 128, 1e-6f);
    // The centre stretches, the borders do not.
    EXPECT_EQ(q[4].screen, Rect(316, 258, 168, 84));
    EXPECT_NEAR(Area(q), 200 * 100, 1e-2f);
    panel->fillCenter = false;
    EXPECT_EQ(ui->BuildDrawList().quads().size(), 8u);
    // Borders larger than the rectangle shrink to fit.
    panel->rectTransform()->SetSizeDelta({20, 100});
    EXPECT_EQ(ui->BuildDrawList().quads()[0].screen.width, 10.0f);

    panel->type = Image::Type::Filled;
    panel->fillMethod = Image::FillMethod::Horizontal;
    panel->fillAmount = 0.25f;
    panel->rectTransform()->SetSizeDelta({200, 100});
    const auto& f = ui->BuildDrawList().quads();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].screen, Rect(300, 250, 50, 100));
    EXPECT_NEAR(f[0].uv.width, 0.25f * 0.5f, 1e-6f);
    panel->fillOrigin = 1;
    EXPECT_EQ(ui->BuildDrawList().quads()[0].screen, Rect(450, 250, 50, 100));
    panel->fillAmount = 0;
    EXPECT_TRUE(ui->BuildDrawList().quads().empty());
}

TEST_F(DrawListTest, RadialFillCoversItsShareOfTheImage) {
    Image* ring = ImageElement("Ring", nullptr, {0, 0}, {200, 200});
    ring->type = Image::Type::Filled;
    const Rect screen(300, 200, 200, 200);
    const Rect lowerLeft(300, 300, 100, 100), lowerRight(400, 300, 100, 100), upperLeft(300, 200, 100, 100);
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        Rect mostlyIn;  // a quarter that must be covered
        float coverage; // share of the whole image
    };
    const Case cases[] = {
        // From the bottom, clockwise: first the lower-left quarter.
        {Image::FillMethod::Radial360, 0, true, 0.25f, lowerLeft, 0.25f},
        {Image::FillMethod::Radial360, 0, false, 0.25f, lowerRight, 0.25f},
        {Image::FillMethod::Radial360, 2, true, 0.5f, lowerRight, 0.5f},
        {Image::FillMethod::Radial360, 1, true, 0.8f, upperLeft, 0.8f},
        // A quarter turn around the lower-left corner, clockwise from its left edge: at 0.5 the
        // triangle above the diagonal.
        {Image::FillMethod::Radial90, 0, true, 0.5f, upperLeft, 0.5f},
        {Image::FillMethod::Radial180, 0, true, 0.5f, upperLeft, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method) * 100 + c.origin * 10 + static_cast<int>(c.amount * 10));
        ring->fillMethod = c.method;
        ring->fillOrigin = c.origin;
        ring->fillClockwise = c.clockwise;
        ring->fillAmount = c.amount;
        const auto& q = ui->BuildDrawList().quads();
        EXPECT_NEAR(Area(q) / (200 * 200), c.coverage, 0.01f);
        EXPECT_GT(AreaIn(q, c.mostlyIn), 0.2f * 100 * 100);
        for (const UIQuad& quad : q) {
            EXPECT_GE(quad.screen.x, screen.x - 1e-3f);
            EXPECT_LE(quad.screen.xMax(), screen.xMax() + 1e-3f);
            EXPECT_GE(quad.screen.y, screen.y - 1e-3f);
            EXPECT_LE(quad.screen.yMax(), screen.yMax() + 1e-3f);
        }
    }
    for (Image::FillMethod m : {Image::FillMethod::Radial90, Image::FillMethod::Radial360}) {
        ring->fillMethod = m;
        ring->fillAmount = 1;
        ASSERT_EQ(ui->BuildDrawList().quads().size(), 1u);
        EXPECT_EQ(ui->drawList().quads()[0].screen, screen);
    }
}

TEST_F(DrawListTest, TurnedElementsDrawTurnedQuads) {
    Image* arrow = ImageElement("Arrow", nullptr, {0, 0}, {100, 50});
    arrow->transform()->SetLocalEulerAngles({0, 0, 90});  // a quarter turn counter-clockwise
    const auto& q = ui->BuildDrawList().quads();
    ASSERT_EQ(q.size(), 1u);
    ASSERT_TRUE(q[0].rotated);
    // The picture's top-left corner (world 350, 325) turns to world (375, 250): screen (375, 350).
    EXPECT_NEAR(q[0].corners[0].x, 375, 1e-3f);
    EXPECT_NEAR(q[0].corners[0].y, 350, 1e-3f);
    EXPECT_NEAR(q[0].corners[2].x, 425, 1e-3f);
    EXPECT_NEAR(q[0].corners[2].y, 250, 1e-3f);
    EXPECT_NEAR(q[0].screen.width, 50, 1e-3f);
    EXPECT_NEAR(q[0].screen.height, 100, 1e-3f);
    // Unturned again, it is a plain quad.
    arrow->transform()->SetLocalEulerAngles({0, 0, 0});
    EXPECT_FALSE(ui->BuildDrawList().quads()[0].rotated);
}

TEST_F(DrawListTest, TheOverlayGetsTexturesForPicturesAndGlyphs) {
    auto texture = std::make_shared<Texture>(8, 8, Color::white());
    Image* picture = ImageElement("Picture", nullptr, {-100, 0}, {64, 64});
    picture->sprite = Sprite::FromTexture(texture);
    ImageElement("Plain", nullptr, {100, 0}, {64, 64});
    auto* label = Element("Label", nullptr, {0, 100}, {200, 40})->gameObject()->AddComponent<Text>();
    label->text = "Ok";
    Image* turned = ImageElement("Turned", nullptr, {0, -100}, {40, 20});
    turned->transform()->SetLocalEulerAngles({0, 0, 30});

    OverlayBatch& batch = OverlayBatch::Instance();
    batch.Clear();
    ui->BuildDrawList();
    ui->SubmitToOverlay();
    // Picture, plain, two glyphs, and the turned image as two triangles.
    EXPECT_EQ(batch.quadCount(), 4);
    EXPECT_EQ(batch.indices().size(), 5u * 6u);
    ASSERT_GE(batch.commands().size(), 4u);
    EXPECT_EQ(batch.commands()[0].texture, texture.get());
    EXPECT_EQ(batch.commands()[1].texture, nullptr);
    const Texture* glyphs = batch.commands()[2].texture;
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->width(), Font::pageSize());
    EXPECT_EQ(glyphs, label->usedFont()->PageTexture(0));
    // The page texture holds the rasterised coverage.
    long ink = 0;
    for (std::size_t i = 3; i < glyphs->pixels().size(); i += 4) ink += glyphs->pixels()[i];
    EXPECT_GT(ink, 1000);
    batch.Clear();

    // Without a renderer the frame leaves the overlay alone; with one it is drawn and cleared.
    Frames(1);
    EXPECT_TRUE(batch.empty());
    engine->GetOrAddModule<RenderModule>();
    Frames(1);
    EXPECT_TRUE(batch.empty());
}

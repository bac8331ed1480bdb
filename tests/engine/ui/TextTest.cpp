#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "UIFixture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"

using namespace engine;

namespace {
Font& DefaultFont() {
    static std::shared_ptr<Font> f = Font::Default();
    return *f;
}

TextGenerator::Settings Box(float w, float h, int px = 20) {
    TextGenerator::Settings s;
    s.font = &DefaultFont();
    s.pixelSize = px;
    s.extents = {w, h};
    return s;
}

// Coverage the atlas holds for a glyph: the sum of its alpha values.
long Ink(Font& f, const Font::Glyph& g) {
    long sum = 0;
    const auto& px = f.pagePixels(g.page);
    const int size = Font::pageSize();
    const int x0 = static_cast<int>(g.uv.x * size), y0 = static_cast<int>(g.uv.y * size);
    for (int y = y0; y < y0 + g.height; ++y)
        for (int x = x0; x < x0 + g.width; ++x) sum += px[(static_cast<std::size_t>(y) * size + x) * 4 + 3];
    return sum;
}
} // namespace

TEST(Font, DejaVuHasLatinAndCyrillicGlyphs) {
    ASSERT_NE(Font::Default(), nullptr);
    ASSERT_NE(Font::Default(true), nullptr);
    Font& f = DefaultFont();
    for (char32_t c : {U'A', U'z', U'é', U'Ж', U'я', U'Ё', U'€'}) EXPECT_TRUE(f.HasGlyph(c)) << static_cast<int>(c);
    EXPECT_FALSE(f.HasGlyph(U'\u4E2D'));  // no CJK in DejaVu

    const Font::Glyph& zhe = f.GetGlyph(U'Ж', 32);
    ASSERT_GE(zhe.page, 0);
    EXPECT_GT(zhe.width, 10);
    EXPECT_LT(zhe.top, 0);  // above the baseline
    EXPECT_GT(Ink(f, zhe), 255L * 40);
    // Asking again reuses the same atlas place; a space has an advance and no pixels.
    EXPECT_EQ(&f.GetGlyph(U'Ж', 32), &zhe);
    EXPECT_EQ(f.GetGlyph(U' ', 32).page, -1);
    EXPECT_GT(f.GetGlyph(U' ', 32).advance, 5.0f);
    // Metrics scale with the size.
    EXPECT_NEAR(f.GetMetrics(40).lineHeight(), 2 * f.GetMetrics(20).lineHeight(), 0.01f);
}

TEST(TextGenerator, DecodesUtf8AndReplacesBadBytes) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    const Case cases[] = {
        {"Drive", U"Drive"},
        {"Привет", U"Привет"},
        {"Ёж €5", U"Ёж €5"},
        {"a\xFFz", U"a\uFFFDz"},              // not a lead byte
        {"\xD0", U"\uFFFD"},                  // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},        // overlong
        {"\xED\xA0\x80!", U"\uFFFD\uFFFD\uFFFD!"},  // a surrogate
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextGenerator::DecodeUtf8(c.in), c.out) << c.in;
}

TEST(TextGenerator, WrapsAlignsAndTruncates) {
    TextGenerator gen;
    // Unwrapped width of each word decides the breaks.
    TextGenerator::Settings wide = Box(1000, 100);
    wide.wrap = false;
    gen.Populate("Engine overheat!", wide, false);
    const float fullWidth = gen.width();
    gen.Populate("overheat!", wide, false);
    const float longestWord = gen.width();
    ASSERT_GT(fullWidth, longestWord + 10);

    TextGenerator::Settings narrow = Box(longestWord + 2, 200);
    gen.Populate("Engine overheat!", narrow);
    EXPECT_EQ(gen.lineCount(), 2);
    EXPECT_LE(gen.width(), longestWord + 2);
    EXPECT_TRUE(gen.fits());
    // Second line's glyphs sit lower than the first line's.
    const auto& q = gen.quads();
    ASSERT_EQ(q.size(), 15u);  // 16 code points, one space
    EXPECT_GT(q.back().box.y, q.front().box.y + 15);

    // A word wider than the box is broken between letters and does not count as fitting.
    gen.Populate("Supercalifragilistic", Box(60, 500));
    EXPECT_GT(gen.lineCount(), 2);
    EXPECT_FALSE(gen.fits());
    for (const auto& g : gen.quads()) EXPECT_LE(g.box.xMax(), 62.0f);

    // Centre and right alignment move the line; bottom alignment moves it down.
    TextGenerator::Settings s = Box(400, 100);
    gen.Populate("Ok", s);
    const float left = gen.quads().front().box.x, top = gen.quads().front().box.y;
    s.alignment = TextAnchor::MiddleCenter;
    gen.Populate("Ok", s);
    EXPECT_NEAR(gen.quads().front().box.x - left, (400 - gen.width()) / 2, 1.0f);
    s.alignment = TextAnchor::LowerRight;
    gen.Populate("Ok", s);
    EXPECT_NEAR(gen.quads().front().box.x - left, 400 - gen.width(), 1.0f);
    EXPECT_NEAR(gen.quads().front().box.y - top, 100 - gen.height(), 1.0f);

    // Truncation keeps the lines that fit the height.
    TextGenerator::Settings t = Box(400, 50);
    t.truncate = true;
    gen.Populate("one\ntwo\nthree\nfour", t);
    EXPECT_EQ(gen.lineCount(), 4);
    EXPECT_EQ(gen.visibleLineCount(), static_cast<int>(50 / DefaultFont().GetMetrics(20).lineHeight()));
    EXPECT_FALSE(gen.fits());
}

class TextTest : public UIFixture {};

TEST_F(TextTest, DrawsInTheRectangleAtScreenResolutionWithBestFit) {
    RectTransform* rt = Element("Title", nullptr, {0, 0}, {300, 40});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->text = "Гараж и трасса";
    text->fontSize = 20;
    text->color = Color::yellow();
    text->alignment = TextAnchor::MiddleCenter;
    const UIDrawList& list = ui->BuildDrawList();
    ASSERT_EQ(list.quads().size(), 12u);  // 12 letters, 2 spaces
    for (const UIQuad& q : list.quads()) {
        EXPECT_EQ(q.font, text->usedFont());
        EXPECT_EQ(q.color, Color::yellow());
        EXPECT_GE(q.screen.x, 250.0f);
        EXPECT_LE(q.screen.xMax(), 550.0f);
        EXPECT_GE(q.screen.y, 280.0f);  // the rectangle spans 280..320 from the top
        EXPECT_LE(q.screen.yMax(), 320.0f);
    }

    // Best fit picks the largest size that fits: a bigger one no longer would.
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 8;
    text->resizeTextMaxSize = 80;
    ui->BuildDrawList();
    const int best = text->bestFitSize();
    EXPECT_GT(best, 20);
    EXPECT_LT(best, 80);
    TextGenerator gen;
    TextGenerator::Settings s = Box(300, 40, best);
    gen.Populate(text->text, s, false);
    EXPECT_TRUE(gen.fits());
    s.pixelSize = best + 1;
    gen.Populate(text->text, s, false);
    EXPECT_FALSE(gen.fits());

    // Under a canvas scale of 2 the glyphs are rasterised twice as large.
    text->resizeTextForBestFit = false;
    ui->BuildDrawList();
    const float height1 = ui->drawList().quads().front().screen.height;
    canvasObject->AddComponent<CanvasScaler>()->scaleFactor = 2;
    ui->UpdateLayout();
    ui->BuildDrawList();
    EXPECT_NEAR(ui->drawList().quads().front().screen.height, 2 * height1, 2.0f);

    // Preferred sizes for layouts: one line's width, and the wrapped height at the current width.
    text->text = "Drive";
    EXPECT_GT(text->preferredWidth(), 30.0f);
    EXPECT_LT(text->preferredWidth(), 80.0f);
    text->text = std::string(40, 'W');
    EXPECT_GT(text->preferredHeight(), 2 * DefaultFont().GetMetrics(20).lineHeight() - 1);
}

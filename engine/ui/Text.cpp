/*
 * Draws a string in its rectangle and measures the space it would like. Populate works in screen
 * pixels: it derives the canvas scale, lays the text out with the member generator only when
 * something in the layout key has changed, then adds the quads at the current position and colour.
 * The preferred sizes use a generator of their own and treat font units as pixels, so they neither
 * disturb the kept layout nor depend on the scale.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

namespace {
constexpr int kMaxPixelSize = 1024;  // largest glyph size rasterised, in pixels
}

ENGINE_REGISTER(Text) {
    t.Field("text", &Text::text);
    t.Field("font", &Text::font);
    t.Field("fontStyle", &Text::fontStyle);
    t.Field("fontSize", &Text::fontSize);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("alignment", &Text::alignment);
    t.Field("horizontalOverflow", &Text::horizontalOverflow);
    t.Field("verticalOverflow", &Text::verticalOverflow);
    t.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
    t.Field("resizeTextMinSize", &Text::resizeTextMinSize);
    t.Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
    t.Method("SetText", &Text::SetText);
}

// fontStyle matters only while no font is set; an explicit font is used as it is.
Font* Text::usedFont() const {
    if (font) return font.get();
    return Font::Default(fontStyle == FontStyle::Bold).get();
}

TextGenerator::Settings Text::SettingsFor(int pixelSize, const Vector2& extents) const {
    TextGenerator::Settings s;
    s.font = usedFont();
    s.pixelSize = std::max(1, pixelSize);
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
    s.extents = extents;
    return s;
}

void Text::Populate(UIDrawList& list) {
    drawnLines_ = 0;
    RectTransform* rt = rectTransform();
    Font* f = usedFont();
    if (!rt || !f || text.empty()) {
        bestFitSize_ = fontSize;
        return;
    }
    const Rect world = rt->unrotatedWorldRect();
    const Rect local = rt->rect();
    // Screen pixels per unit: a rectangle 30 units high that covers 60 pixels gives 2. The width
    // stands in when the height is zero, and 1 when both are.
    const float scale = local.height > 0 ? world.height / local.height : (local.width > 0 ? world.width / local.width : 1);
    if (scale <= 0) return;
    const Vector2 extents{world.width, world.height};

    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap, truncate = verticalOverflow == VerticalWrapMode::Truncate;
    // Quads hold atlas coordinates, so a new atlas generation forces a new layout even for
    // unchanged text. Position and colour are left out of the key because they are applied at each
    // draw.
    const bool same = keyValid_ && key_.text == text && key_.font == f && key_.atlas == f->atlasGeneration() &&
                      key_.fontSize == fontSize && key_.minSize == resizeTextMinSize && key_.maxSize == resizeTextMaxSize &&
                      key_.scale == scale && key_.lineSpacing == lineSpacing && key_.extents == extents &&
                      key_.alignment == alignment && key_.wrap == wrap && key_.truncate == truncate &&
                      key_.bestFit == resizeTextForBestFit;
    if (!same) {
        TextGenerator& gen = generator_;
        // Pixel sizes stay sane whatever the file or the canvas scale says (NaN included).
        auto pixels = [scale](float size) { return std::clamp(Mathf::RoundToInt(size * scale), 1, kMaxPixelSize); };
        int px = pixels(static_cast<float>(fontSize));
        bestFitSize_ = fontSize;
        if (resizeTextForBestFit) {
            // Largest size in the limits whose text fits; the smallest when none does.
            int lo = pixels(static_cast<float>(std::min(resizeTextMinSize, resizeTextMaxSize)));
            int hi = std::max(lo, pixels(static_cast<float>(std::max(resizeTextMinSize, resizeTextMaxSize))));
            int best = lo;
            // Binary search over pixel sizes, which takes it that a size larger than one that
            // fails also fails. With limits 10 to 40 at scale 1 it tries 25; if that fits it goes
            // on with 26 to 40 and tries 33, otherwise with 10 to 24.
            while (lo <= hi) {
                const int mid = (lo + hi) / 2;
                TextGenerator::Settings s = SettingsFor(mid, extents);
                s.truncate = false;
                gen.Populate(text, s, false);
                if (gen.fits()) {
                    best = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            px = best;
            // Back from pixels to units: 50 pixels at scale 2 are reported as 25.
            bestFitSize_ = Mathf::RoundToInt(static_cast<float>(best) / scale);
        }
        gen.Populate(text, SettingsFor(px, extents), true);
        // The generation is read again after the layout, so a change made while glyphs were being
        // fetched does not by itself cause another layout at the next draw.
        key_ = {text, f, f->atlasGeneration(), fontSize, resizeTextMinSize, resizeTextMaxSize, scale, lineSpacing, extents,
                alignment, wrap, truncate, resizeTextForBestFit};
        keyValid_ = true;
    }
    const TextGenerator& gen = generator_;
    drawnLines_ = gen.visibleLineCount();
    const Color c = drawColor();
    // World y runs up and list y runs down: on a screen 1080 high, a top edge at 1000 becomes 80.
    const float left = world.x, top = list.screenHeight() - world.yMax();
    for (const TextGenerator::Quad& q : gen.quads())
        list.AddScreen(Rect(left + q.box.x, top + q.box.y, q.box.width, q.box.height), q.uv, c, nullptr, f, q.page);
}

float Text::preferredWidth() const {
    Font* f = usedFont();
    if (!f || text.empty()) return 0;
    TextGenerator gen;
    TextGenerator::Settings s = SettingsFor(fontSize, {0, 0});
    s.wrap = false;
    s.truncate = false;
    gen.Populate(text, s, false);
    return std::ceil(gen.width());
}

// Wraps at the rectangle's width in units when wrapping is on. Without a RectTransform the width
// is 0, which the generator treats as no wrapping.
float Text::preferredHeight() const {
    Font* f = usedFont();
    if (!f || text.empty()) return 0;
    const RectTransform* rt = rectTransform();
    TextGenerator gen;
    TextGenerator::Settings s = SettingsFor(fontSize, {rt ? rt->rect().width : 0, 0});
    s.truncate = false;
    gen.Populate(text, s, false);
    return std::ceil(gen.height());
}

} // namespace engine

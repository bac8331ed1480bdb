/*
 * Decodes UTF-8, breaks it into lines, measures them and, if asked, places one quad for each glyph
 * that has an atlas page. Populate clears the earlier result first, so one generator can be used
 * again and again. Line breaking works on indexes into the decoded text, and the same advance
 * function serves measuring and drawing, so both agree on widths. The measures cover all lines,
 * while truncation affects only the visible count and the quads.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/ui/Font.h"

namespace engine {

std::u32string TextGenerator::DecodeUtf8(std::string_view s) {
    std::u32string out;
    // Each step below uses at least one byte per code point, so this is enough room.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 130, then 8364,
        // which is U+20AC.
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin is the smallest value that needs this many extra bytes: C0 80 decodes to 0, below
        // 0x80, and is refused.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only one byte is skipped, so a valid character inside a broken sequence survives: E2
            // 82 41 gives two U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

namespace {
struct Line {
    std::size_t begin = 0, end = 0;  // code points [begin, end), trailing spaces excluded
    float width = 0;
};

// Break opportunities (a no-break space is not one).
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }
} // namespace

// s.font must not be null: the assert checks it in debug builds only, and it is dereferenced right
// after.
void TextGenerator::Populate(std::string_view utf8, const Settings& s, bool rasterise) {
    assert(s.font);
    quads_.clear();
    lineCount_ = visibleLines_ = 0;
    width_ = height_ = 0;
    fits_ = true;

    Font& font = *s.font;
    const int px = std::max(1, s.pixelSize);
    const std::u32string text = DecodeUtf8(utf8);
    const float boxW = s.extents.x, boxH = s.extents.y;

    auto advance = [&](std::size_t i) {
        float a = font.Advance(text[i] == U'\t' ? U' ' : text[i], px);
        if (i + 1 < text.size() && text[i + 1] != U'\n') a += font.Kerning(text[i], text[i + 1], px);
        return a;
    };

    // Break into lines.
    std::vector<Line> lines;
    bool brokeWord = false;
    std::size_t p = 0;
    // The <= lets a final newline make an empty last line: "a\n" gives two lines, and empty text
    // gives one.
    while (p <= text.size()) {
        std::size_t q = p;
        while (q < text.size() && text[q] != U'\n') ++q;
        // Paragraph [p, q).
        if (!s.wrap || boxW <= 0) {
            Line l{p, q, 0};
            while (l.end > l.begin && IsSpace(text[l.end - 1])) --l.end;
            for (std::size_t i = l.begin; i < l.end; ++i) l.width += advance(i);
            lines.push_back(l);
        } else {
            std::size_t lineStart = p;
            float lineW = 0;        // width up to the end of the last word on the line
            std::size_t lineEnd = p;
            std::size_t i = p;
            bool emitted = false;
            while (i < q) {
                // Leading spaces of a word.
                std::size_t ws = i;
                float spaceW = 0;
                while (ws < q && IsSpace(text[ws])) spaceW += advance(ws++);
                if (ws >= q) break;
                std::size_t we = ws;
                float wordW = 0;
                while (we < q && !IsSpace(text[we])) wordW += advance(we++);
                const bool lineEmpty = lineEnd == lineStart;
                // In a box 10 wide, with words of 4 and spaces of 1, two words take 9 and fit; a
                // third would need 14 and starts a new line. Spaces before the first word of a
                // line are not counted.
                if (lineEmpty ? wordW <= boxW : lineW + spaceW + wordW <= boxW) {
                    lineW += (lineEmpty ? 0 : spaceW) + wordW;
                    if (lineEmpty) lineStart = ws;
                    lineEnd = we;
                    i = we;
                    continue;
                }
                if (!lineEmpty) {  // the word starts the next line
                    lines.push_back({lineStart, lineEnd, lineW});
                    emitted = true;
                    lineStart = lineEnd = ws;
                    lineW = 0;
                    // The word is tried again on an empty line, and the spaces before it are
                    // dropped.
                    i = ws;
                    continue;
                }
                // A word wider than the box: break it between letters.
                brokeWord = true;
                std::size_t k = ws;
                float w = 0;
                while (k < we) {
                    const float a = advance(k);
                    // The first letter is taken even if it is wider than the box; otherwise the
                    // loop would never advance.
                    if (k > ws && w + a > boxW) break;
                    w += a;
                    ++k;
                }
                lines.push_back({ws, k, w});
                emitted = true;
                // The rest of the word is handled as a new word, so later words can join it on its
                // line.
                lineStart = lineEnd = k;
                lineW = 0;
                i = k;
            }
            // A blank paragraph still gives one empty line, but a paragraph already used up by
            // broken words gets no extra one.
            if (lineEnd > lineStart || !emitted) lines.push_back({lineStart, lineEnd, lineW});
        }
        if (q >= text.size()) break;
        p = q + 1;
    }

    const Font::Metrics m = font.GetMetrics(px);
    const float lineH = m.lineHeight() * s.lineSpacing;
    lineCount_ = static_cast<int>(lines.size());
    for (const Line& l : lines) width_ = std::max(width_, l.width);
    height_ = lineH * static_cast<float>(lines.size());

    visibleLines_ = lineCount_;
    if (s.truncate) {
        // The floor keeps a zero or negative line spacing from dividing by zero or giving a
        // negative count.
        const float per = std::max(lineH, 1e-3f);
        visibleLines_ = std::clamp(Mathf::FloorToInt((boxH + 1e-3f) / per), 0, lineCount_);
    }
    // Half a pixel of slack absorbs rounding. A word broken between letters counts as not fitting,
    // so best fit prefers sizes that keep words whole.
    fits_ = height_ <= boxH + 0.5f && !brokeWord && (s.wrap || width_ <= boxW + 0.5f);
    if (!rasterise) return;

    const float shownH = lineH * static_cast<float>(visibleLines_);
    const float top = std::round((boxH - shownH) * VerticalFractionDown(s.alignment));
    const float hx = HorizontalFraction(s.alignment);
    for (int li = 0; li < visibleLines_; ++li) {
        const Line& l = lines[li];
        // Extra line spacing is split evenly above and below: a 20 pixel line at spacing 1.5 takes
        // 30, which moves the baseline down by 5.
        const float baseline = std::round(top + lineH * static_cast<float>(li) + m.ascent + (lineH - m.lineHeight()) * 0.5f);
        float pen = std::round((boxW - l.width) * hx);
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const char32_t c = text[i] == U'\t' ? U' ' : text[i];
            const Font::Glyph& g = font.GetGlyph(c, px);
            if (g.page >= 0) {
                Quad qd;
                qd.box = Rect(std::round(pen) + static_cast<float>(g.left), baseline + static_cast<float>(g.top),
                              static_cast<float>(g.width), static_cast<float>(g.height));
                qd.uv = g.uv;
                qd.page = g.page;
                qd.codepoint = c;
                quads_.push_back(qd);
            }
            // The pen keeps its fraction and only the quad is rounded, so errors do not add up:
            // advances of 5.4 place glyphs at 0, 5 and 11. Glyphs without a page move it too.
            pen += advance(i);
        }
    }
}

} // namespace engine

#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Font;

// Lays UTF-8 text out in a box, in pixels, y down from the box's top-left corner: lines broken at
// "\n" and, when wrapping, between words (a word wider than the box is broken between letters),
// kerning, line spacing, alignment and vertical truncation.
class TextGenerator {
public:
    struct Settings {
        Font* font = nullptr;
        int pixelSize = 14;       // em size in pixels
        float lineSpacing = 1;    // multiple of the font's line height
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = true;         // break lines at the box width
        bool truncate = false;    // drop lines that do not fit the box height
        Vector2 extents;          // box size in pixels
    };
    struct Quad {
        Rect box;   // pixels, y down from the box's top-left
        Rect uv;    // in the font atlas page
        int page = 0;
        char32_t codepoint = 0;
    };

    // Lays the text out; when rasterise is false only the measures are computed (no quads).
    void Populate(std::string_view utf8, const Settings& settings, bool rasterise = true);

    const std::vector<Quad>& quads() const { return quads_; }
    // Lines after wrapping, and those that fit when truncating.
    int lineCount() const { return lineCount_; }
    int visibleLineCount() const { return visibleLines_; }
    // Widest laid-out line and the height of all lines, in pixels.
    float width() const { return width_; }
    float height() const { return height_; }
    // True when every line fits the box height and no line is wider than the box.
    bool fits() const { return fits_; }

    // Code points of UTF-8 text; malformed bytes become U+FFFD.
    static std::u32string DecodeUtf8(std::string_view utf8);

private:
    std::vector<Quad> quads_;
    int lineCount_ = 0;
    int visibleLines_ = 0;
    float width_ = 0;
    float height_ = 0;
    bool fits_ = true;
};

} // namespace engine

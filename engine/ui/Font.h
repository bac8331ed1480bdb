#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Rect.h"

namespace engine {

class Texture;

// A TrueType font whose glyphs are rasterised on demand (stb_truetype) into RGBA atlas pages:
// white pixels whose alpha is the glyph coverage, so a text colour simply tints them.
// Main thread only.
class Font : public Asset {
public:
    // Metrics of one pixel size, in pixels (descent is negative).
    struct Metrics {
        float ascent = 0;
        float descent = 0;
        float lineGap = 0;
        float lineHeight() const { return ascent - descent + lineGap; }
    };
    // One rasterised glyph of one pixel size. The bitmap box is relative to the pen on the
    // baseline, y down (top < 0 for glyphs above the baseline).
    struct Glyph {
        float advance = 0;
        int left = 0, top = 0, width = 0, height = 0;
        int page = -1;  // atlas page; -1 for glyphs without pixels (spaces)
        Rect uv;        // in the page, 0..1, v down from the page's first row
    };

    ~Font() override;

    // DejaVu Sans (Latin, Cyrillic, Greek and more), installed with the game's dependencies; bold
    // picks DejaVu Sans Bold. Loaded once; nullptr (logged) when the font file is missing.
    static std::shared_ptr<Font> Default(bool bold = false);
    // A font from a .ttf file; nullptr (logged) when it cannot be read or parsed.
    static std::shared_ptr<Font> FromFile(const std::filesystem::path& file);
    static std::shared_ptr<Font> FromMemory(std::vector<std::uint8_t> bytes, const std::string& name);
    // Makes content fonts loadable by resource path ("fonts/Title" → content/fonts/Title.ttf).
    static void RegisterLoader();

    // Whether the font has a real glyph for the code point.
    bool HasGlyph(char32_t codepoint) const;
    // Metrics for a font size in pixels (the em size), > 0.
    Metrics GetMetrics(int pixelSize) const;
    // The glyph at a pixel size, rasterised into the atlas on first use. A code point the font
    // lacks gives the font's missing-glyph box.
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    // Pen advance of a code point at a pixel size, without rasterising it.
    float Advance(char32_t codepoint, int pixelSize) const;
    // Extra advance between two code points at a pixel size (usually <= 0).
    float Kerning(char32_t a, char32_t b, int pixelSize) const;

    // Atlas pages: pageSize() square RGBA8 pixels, first row at the top.
    static constexpr int pageSize() { return 1024; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const std::vector<std::uint8_t>& pagePixels(int page) const { return pages_[page].pixels; }
    // Bumped each time glyphs are added to the page (for texture uploads).
    unsigned pageVersion(int page) const { return pages_[page].version; }
    // The page as a texture, refreshed when glyphs were added since the last call; null for a
    // page that does not exist.
    const Texture* PageTexture(int page);

    // Drops every rasterised glyph (the atlas starts over).
    void ClearAtlas();
    // Bumped by ClearAtlas, so laid-out text knows its atlas places are gone.
    unsigned atlasGeneration() const { return atlasGeneration_; }

private:
    struct Impl;
    struct Page {
        std::vector<std::uint8_t> pixels;
        unsigned version = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        std::shared_ptr<Texture> texture;
        unsigned textureVersion = ~0u;
    };
    Font();
    bool Place(int w, int h, int& page, int& x, int& y);

    std::unique_ptr<Impl> impl_;
    std::vector<Page> pages_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    unsigned atlasGeneration_ = 0;
};

} // namespace engine

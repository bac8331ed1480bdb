/*
 * Loads TrueType fonts through stb_truetype and packs their glyphs into atlas pages as they are
 * requested. FromFile hands the bytes to FromMemory, which checks and parses them into Impl.
 * GetGlyph caches by code point and size, takes space from Place, writes the coverage and raises
 * the page's version. PageTexture compares that version with the uploaded one, so only changed
 * pages are sent again. Glyphs store page indices and uvs, so ClearAtlas drops cache and pages
 * together.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FileReader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/FontFileCheck.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
constexpr int kPadding = 1;  // empty pixels around each glyph so filtering never bleeds

// Default tries these in order and keeps the first that loads.
const char* const kRegularFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
const char* const kBoldFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};
} // namespace

// Keeps stb_truetype's types out of the header. The parsed info points into bytes, so that buffer
// must not be resized or replaced after stbtt_InitFont.
struct Font::Impl {
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromMemory(std::vector<std::uint8_t> bytes, const std::string& name) {
    std::string why;
    if (!FontFileCheck::Check(bytes, why)) {
        Log::Error("Font \"", name, "\": cannot be used (", why, ")");
        return nullptr;
    }
    std::shared_ptr<Font> f(new Font());
    f->impl_->bytes = std::move(bytes);
    // Resizing may move the buffer, so it happens before the data pointer is taken.
    f->impl_->bytes.resize(f->impl_->bytes.size() + FontFileCheck::kGuardBytes, 0);
    const unsigned char* data = f->impl_->bytes.data();
    if (!stbtt_InitFont(&f->impl_->info, data, 0)) {
        Log::Error("Font \"", name, "\": not a TrueType font");
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent, &f->impl_->lineGap);
    f->SetName(name);
    return f;
}

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& file) {
    std::string text, why;
    if (!FileReader::Read(file, text, why)) {
        Log::Error("Font: cannot read \"", file.string(), "\" (", why, ")");
        return nullptr;
    }
    auto f = FromMemory(std::vector<std::uint8_t>(text.begin(), text.end()), file.string());
    // The full path serves FromMemory's error messages; a loaded font is then named by its stem,
    // so "Title.ttf" becomes "Title".
    if (f) f->SetName(file.stem().string());
    return f;
}

std::shared_ptr<Font> Font::Default(bool bold) {
    static std::shared_ptr<Font> cache[2];
    static bool tried[2] = {false, false};
    const int k = bold ? 1 : 0;
    if (!tried[k]) {
        // Set before loading, so a failure is remembered too: later calls return nullptr without
        // searching or logging again.
        tried[k] = true;
        std::string failed;  // files that are there but could not be used (each logged)
        for (const char* path : bold ? kBoldFiles : kRegularFiles) {
            // The error_code overload does not throw on a failed lookup; such a path is skipped as
            // absent.
            std::error_code ec;
            if (!std::filesystem::exists(path, ec)) continue;
            cache[k] = FromFile(path);
            if (cache[k]) break;
            failed += failed.empty() ? path : std::string(", ") + path;
        }
        if (!cache[k] && failed.empty())
            Log::Error("Font: DejaVu Sans", bold ? " Bold" : "", " is not installed (package fonts-dejavu-core)");
        else if (!cache[k])
            Log::Error("Font: DejaVu Sans", bold ? " Bold" : "", " could not be loaded from ", failed);
    }
    return cache[k];
}

void Font::RegisterLoader() {
    Resources::RegisterLoader<Font>({".ttf"}, [](const std::string&, const std::filesystem::path& file) -> std::shared_ptr<Asset> {
        return FromFile(file);
    });
}

namespace {
// Initialising this constant registers the loader during static initialisation; the comma
// expression supplies the value.
[[maybe_unused]] const bool kLoaderRegistered = (Font::RegisterLoader(), true);
}

bool Font::HasGlyph(char32_t codepoint) const {
    // Glyph index 0 is the font's missing-glyph box.
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)) != 0;
}

Font::Metrics Font::GetMetrics(int pixelSize) const {
    // Sizes below 1 count as 1, keeping the scale positive. With 2048 units per em, 16 pixels give
    // a scale of 16/2048, so an ascent of 1900 units becomes about 14.8 pixels.
    const float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(std::max(1, pixelSize)));
    return {impl_->ascent * s, impl_->descent * s, impl_->lineGap * s};
}

float Font::Advance(char32_t codepoint, int pixelSize) const {
    const float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(std::max(1, pixelSize)));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)), &advance, &bearing);
    return advance * s;
}

float Font::Kerning(char32_t a, char32_t b, int pixelSize) const {
    const float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(std::max(1, pixelSize)));
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) * s;
}

// Packs boxes left to right on shelves as tall as their tallest box. Only the last page is tried;
// when it is full a new one is added, and gaps in earlier pages stay unused.
bool Font::Place(int w, int h, int& page, int& x, int& y) {
    const int size = pageSize();
    // Refusing oversized boxes here guarantees that the final attempt on an empty page succeeds.
    if (w > size || h > size) return false;
    auto tryPage = [&](Page& p) {
        // With shelfX at 1010, a box 15 wide would end at 1025, past 1024, so it starts a new
        // shelf at x 0 below the current one.
        if (p.shelfX + w > size) {  // next shelf
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h > size) return false;
        x = p.shelfX;
        y = p.shelfY;
        p.shelfX += w;
        p.shelfHeight = std::max(p.shelfHeight, h);
        return true;
    };
    if (!pages_.empty() && tryPage(pages_.back())) {
        page = static_cast<int>(pages_.size()) - 1;
        return true;
    }
    Page fresh;
    // Each page takes 1024 * 1024 * 4 bytes, or 4 MiB.
    fresh.pixels.assign(static_cast<std::size_t>(size) * size * 4, 0);
    // White everywhere: only alpha carries the coverage.
    for (std::size_t i = 0; i < fresh.pixels.size(); i += 4) fresh.pixels[i] = fresh.pixels[i + 1] = fresh.pixels[i + 2] = 255;
    pages_.push_back(std::move(fresh));
    page = static_cast<int>(pages_.size()) - 1;
    return tryPage(pages_.back());
}

const Font::Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The clamp keeps the size within the low 16 bits, so keys cannot collide: code point 65 at
    // size 24 gives 65 * 65536 + 24 = 4259864.
    const std::uint64_t key = (static_cast<std::uint64_t>(codepoint) << 16) | static_cast<std::uint64_t>(pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const stbtt_fontinfo* info = &impl_->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(pixelSize));
    const int index = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));  // 0: the missing-glyph box
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &bearing);
    g.advance = advance * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // Glyphs without pixels, such as spaces, take no atlas room but keep their advance.
    if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(info, index)) {
        int page = 0, px = 0, py = 0;
        if (Place(w + 2 * kPadding, h + 2 * kPadding, page, px, py)) {
            std::vector<unsigned char> coverage(static_cast<std::size_t>(w) * h);
            stbtt_MakeGlyphBitmap(info, coverage.data(), w, h, w, scale, scale, index);
            Page& p = pages_[page];
            const int size = pageSize();
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    // For a box placed at (0, 0), the first coverage pixel lands at (1, 1): (1 *
                    // 1024 + 1) * 4 = 4100, with its alpha at byte 4103.
                    const std::size_t dst = (static_cast<std::size_t>(py + kPadding + row) * size + px + kPadding + col) * 4;
                    p.pixels[dst + 3] = coverage[static_cast<std::size_t>(row) * w + col];
                }
            ++p.version;
            g.page = page;
            g.left = x0;
            g.top = y0;
            g.width = w;
            g.height = h;
            const float inv = 1.0f / static_cast<float>(size);
            // Covers the glyph without its padding: a box at px 100 starts at u = 101/1024.
            g.uv = Rect((px + kPadding) * inv, (py + kPadding) * inv, w * inv, h * inv);
        } else {
            Log::Warning("Font \"", name(), "\": glyph too large for the atlas at size ", pixelSize);
        }
    }
    // A glyph that did not fit is cached too, so its warning comes once per code point and size
    // until ClearAtlas. The returned reference survives later insertions.
    return glyphs_.emplace(key, g).first->second;
}

const Texture* Font::PageTexture(int page) {
    if (page < 0 || page >= pageCount()) return nullptr;
    Page& p = pages_[page];
    if (!p.texture) {
        // The 1x1 size is a placeholder; SetPixels below gives the page's real size.
        p.texture = std::make_shared<Texture>(1, 1);
        p.texture->SetFilterMode(FilterMode::Bilinear);
        p.texture->SetWrapMode(TextureWrapMode::Clamp);
        p.texture->SetName(name() + " glyphs");
    }
    // A new page's textureVersion is ~0u, which differs from its version, so the first call
    // uploads.
    if (p.textureVersion != p.version) {
        p.texture->SetPixels(pageSize(), pageSize(), p.pixels);
        p.textureVersion = p.version;
    }
    return p.texture.get();
}

// Glyph references and page textures obtained earlier must not be used after this call.
void Font::ClearAtlas() {
    glyphs_.clear();
    pages_.clear();
    ++atlasGeneration_;
}

} // namespace engine

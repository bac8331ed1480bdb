/*
 * Stores RGBA8 images in memory and converts them to and from PNG through stb. Loading runs from
 * LoadPNG through DecodeImage to SetPixels, and saving from SavePNG through EncodeToPNG, so each
 * format step has a single place. A static initialiser connects the loading path to Resources.
 * Each change of pixels or sampling after construction raises version_, which is how the backend
 * learns that its uploaded copy is stale, so a new mutator has to raise it too.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

// stb lives in the system include folder, so its own warnings stay quiet; static keeps its
// symbols inside this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

namespace {
// Clamping first keeps the rounded result within 0 to 255, so the cast cannot wrap. Halves round
// up: 0.5 gives 127.5 and is stored as 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }

// Image files load as textures through Resources ("UI/Logo" → content/UI/Logo.png). They are
// drawn at any distance and angle (ground, decals, shrunk UI pictures), so they load mipmapped
// with trilinear filtering; a distant tiled texture would otherwise alias into sparkling dots.
[[maybe_unused]] const bool g_loader = [] {
    // Runs during static initialisation; the bool exists only to trigger this call.
    Resources::RegisterLoader<Texture>({".png"}, [](const std::string& path, const std::filesystem::path& file) -> std::shared_ptr<Asset> {
        auto t = Texture::LoadPNG(file);
        // A failed load has already been logged by LoadPNG, so the nullptr is simply passed on.
        if (t) {
            t->SetPath(path);
            // Trilinear is also what makes mipmaps() true.
            t->SetFilterMode(FilterMode::Trilinear);
        }
        return t;
    });
    return true;
}();
} // namespace

Texture::Texture(int width, int height, const Color& fill) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // The cast comes first so the whole product is computed in size_t and not in int.
    pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
    const std::uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::copy(c, c + 4, pixels_.begin() + static_cast<std::ptrdiff_t>(i));
}

// The backend state in gpu_ is not copied: the new texture owns none, starts at version 1 and gets
// its own upload. Of the asset data only the name is carried over.
Texture::Texture(const Texture& other)
    : Asset(), width_(other.width_), height_(other.height_), pixels_(other.pixels_), filter_(other.filter_), wrap_(other.wrap_) {
    SetName(other.name());
}

// The target keeps its own gpu_ and raises its own version. Taking over the other texture's
// version could match the number already uploaded, and the new pixels would go unnoticed.
Texture& Texture::operator=(const Texture& other) {
    if (this == &other) return *this;
    SetName(other.name());
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    filter_ = other.filter_;
    wrap_ = other.wrap_;
    ++version_;
    return *this;
}

bool Texture::SetPixels(int w, int h, std::vector<std::uint8_t> rgba) {
    // The sign tests come before the casts, since a negative size would turn into a huge unsigned
    // one. A 2 x 2 image needs exactly 16 bytes.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        Log::Error("Texture \"", name(), "\": ", rgba.size(), " bytes is not a ", w, " x ", h, " RGBA image; unchanged");
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(rgba);
    ++version_;
    return true;
}

Color Texture::GetPixel(int x, int y) const {
    // With no pixels the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (pixels_.empty()) return Color::clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Four bytes per pixel, row after row: in an image 4 wide, pixel (1, 2) starts at byte (2 * 4
    // + 1) * 4 = 36.
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, const Color& c) {
    // An empty texture has width and height 0, so this test rejects every write to it as well.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    // Raised for each pixel written, even when the colour stays the same; SetPixels replaces a
    // whole image with a single bump.
    ++version_;
}

Color Texture::GetPixelBilinear(float u, float v) const {
    if (pixels_.empty()) return Color::clear();
    // Pixel centres lie at half steps, hence the 0.5. With width 2, u = 0.5 gives fx = 0.5, an
    // even mix of pixels 0 and 1.
    const float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    // Floor, not truncation, keeps the weights in [0, 1) left of the first centre: u = 0 gives fx
    // = -0.5, x0 = -1 and tx = 0.5. GetPixel then clamps -1 to 0, so both samples are the edge
    // pixel, whatever the wrap mode.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    const Color a = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color b = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(a, b, ty);
}

void Texture::SetFilterMode(FilterMode f) {
    // Setting the present mode again leaves the version alone and so causes no new upload.
    if (f == filter_) return;
    filter_ = f;
    ++version_;
}

void Texture::SetWrapMode(TextureWrapMode w) {
    if (w == wrap_) return;
    wrap_ = w;
    ++version_;
}

std::vector<std::uint8_t> Texture::EncodeToPNG() const {
    std::vector<std::uint8_t> out;
    if (pixels_.empty()) {
        Log::Error("Texture \"", name(), "\": nothing to encode");
        return out;
    }
    // Appends, so the output is right however many pieces stb hands over.
    auto sink = [](void* context, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* b = static_cast<const std::uint8_t*>(data);
        v->insert(v->end(), b, b + size);
    };
    // The last argument is the row stride in bytes; rows are packed without padding.
    if (!stbi_write_png_to_func(sink, &out, width_, height_, 4, pixels_.data(), width_ * 4)) {
        Log::Error("Texture \"", name(), "\": PNG encoding failed");
        // Drops partial output, because SavePNG takes an empty result as failure.
        out.clear();
    }
    return out;
}

bool Texture::SavePNG(const std::filesystem::path& file) const {
    // Encoding comes before the file is opened, so a failed encode does not truncate an existing
    // file.
    const std::vector<std::uint8_t> bytes = EncodeToPNG();
    if (bytes.empty()) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends up here, since the stream stays in its failed state through the
    // write.
    if (!out) {
        Log::Error("Could not write the image \"", file.string(), "\"");
        return false;
    }
    return true;
}

std::shared_ptr<Texture> Texture::DecodeImage(const std::uint8_t* bytes, std::size_t size, const std::string& what) {
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so larger sizes are refused before the cast below.
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        Log::Error("Image \"", what, "\" is empty");
        return nullptr;
    }
    // The final 4 makes stb deliver RGBA whatever the file holds; channels receives the file's own
    // count and is not used.
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!data) {
        Log::Error("Image \"", what, "\" could not be read: ", stbi_failure_reason());
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    // The pixels are copied into the vector, so stb's buffer can be freed right after.
    t->SetPixels(w, h, std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4));
    stbi_image_free(data);
    return t;
}

std::shared_ptr<Texture> Texture::LoadPNG(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Image \"", file.string(), "\" could not be opened");
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives size 0, which DecodeImage refuses.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto t = DecodeImage(bytes.data(), bytes.size(), file.string());
    // The name is the file name without folder and extension: "UI/Logo.png" becomes "Logo".
    if (t) t->SetName(file.stem().string());
    return t;
}

const std::shared_ptr<Texture>& Texture::white() {
    // Built on the first call and shared by all callers, so editing it would change every material
    // slot that uses it.
    static const std::shared_ptr<Texture> t = [] {
        auto x = std::make_shared<Texture>(1, 1, Color::white());
        x->SetName("white");
        return x;
    }();
    return t;
}

const std::shared_ptr<Texture>& Texture::black() {
    static const std::shared_ptr<Texture> t = [] {
        auto x = std::make_shared<Texture>(1, 1, Color::black());
        x->SetName("black");
        return x;
    }();
    return t;
}

const std::shared_ptr<Texture>& Texture::flatNormal() {
    static const std::shared_ptr<Texture> t = [] {
        // ToByte stores 0.5 as 128, so x and y read back as about 0.502, a hair off the exact
        // middle.
        auto x = std::make_shared<Texture>(1, 1, Color(0.5f, 0.5f, 1.0f, 1.0f));
        x->SetName("normal");
        return x;
    }();
    return t;
}

} // namespace engine

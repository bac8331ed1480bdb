#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/render/GpuResource.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Clamp, Repeat };

// An RGBA8 image kept on the CPU, uploaded to the graphics backend when first drawn and again
// after every change. Pixel rows run top to bottom, as in image files: pixel (0, 0) is the
// top-left corner. Meshes sample with v = 0 at the bottom row (the usual 3D convention); the
// screen overlay samples with v = 0 at the top row (see OverlayBatch).
class Texture : public Asset {
public:
    Texture() = default;
    // A w × h texture filled with one colour (sizes below 1 become 1).
    Texture(int width, int height, const Color& fill = Color::clear());
    Texture(const Texture& other);
    Texture& operator=(const Texture& other);
    ~Texture() override = default;

    int width() const { return width_; }
    int height() const { return height_; }
    // w × h × 4 bytes, rows top to bottom, channels R, G, B, A.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Replaces the image. Refused with an error (image unchanged) when the sizes are not positive
    // or rgba does not hold w × h × 4 bytes.
    bool SetPixels(int w, int h, std::vector<std::uint8_t> rgba);
    // One pixel as a colour in [0, 1] (x, y clamped to the image; y = 0 is the top row).
    Color GetPixel(int x, int y) const;
    // Writes one pixel (ignored outside the image).
    void SetPixel(int x, int y, const Color& c);
    // Pixel at normalised coordinates with bilinear filtering, v = 0 at the top row.
    Color GetPixelBilinear(float u, float v) const;

    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode f);
    TextureWrapMode wrapMode() const { return wrap_; }
    void SetWrapMode(TextureWrapMode w);
    // Mipmaps are built on upload when the filter is Trilinear (then also anisotropic filtering
    // where the graphics driver has it). Image files loaded through Resources are Trilinear; textures
    // made in code start Bilinear.
    bool mipmaps() const { return filter_ == FilterMode::Trilinear; }

    // PNG bytes of the image (empty, with an error logged, when encoding fails).
    std::vector<std::uint8_t> EncodeToPNG() const;
    // Writes the image as a PNG file; false (logged) when it cannot.
    bool SavePNG(const std::filesystem::path& file) const;
    // Reads a PNG (or any image stb_image knows) into an RGBA8 texture; nullptr (logged) on failure.
    static std::shared_ptr<Texture> LoadPNG(const std::filesystem::path& file);
    static std::shared_ptr<Texture> DecodeImage(const std::uint8_t* bytes, std::size_t size, const std::string& what);

    // Shared 1 × 1 textures for unset material slots.
    static const std::shared_ptr<Texture>& white();
    static const std::shared_ptr<Texture>& black();
    // Flat tangent-space normal (0.5, 0.5, 1).
    static const std::shared_ptr<Texture>& flatNormal();

    // Bumped on every change of pixels or sampling (the backend re-uploads).
    std::uint64_t version() const { return version_; }

    // Backend state for this texture (engine use).
    GpuResource* gpu() const { return gpu_.get(); }
    void SetGpu(std::unique_ptr<GpuResource> r) const { gpu_ = std::move(r); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrap_ = TextureWrapMode::Repeat;
    std::uint64_t version_ = 1;
    mutable std::unique_ptr<GpuResource> gpu_;
};

} // namespace engine

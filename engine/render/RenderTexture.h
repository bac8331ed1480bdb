#pragma once
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/render/GpuResource.h"
#include "engine/render/Texture.h"

namespace engine {

// An off-screen target a camera can render into (colour plus a depth buffer). After a camera
// rendered into it, ReadPixels gives the picture as a CPU texture. Graphics objects are made on
// first render and freed by Release or destruction.
class RenderTexture : public Asset {
public:
    // Sizes are clamped to [1, 8192]; depthBits is 0, 16, 24 or 32 (others become 24).
    RenderTexture(int width, int height, int depthBits = 24);
    ~RenderTexture() override = default;

    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depthBits_; }

    // The last rendered picture as an RGBA8 texture (rows top to bottom); a transparent black
    // image when nothing was rendered into it (for example without a graphics backend).
    std::shared_ptr<Texture> ReadPixels() const;
    // Frees the graphics objects (the target can be rendered into again).
    void Release();

    // Engine use: the backend's objects and the flag that something was drawn.
    GpuResource* gpu() const { return gpu_.get(); }
    void SetGpu(std::unique_ptr<GpuResource> r) const { gpu_ = std::move(r); }
    bool rendered() const { return rendered_; }
    void SetRendered(bool r) const { rendered_ = r; }

private:
    int width_;
    int height_;
    int depthBits_;
    mutable std::unique_ptr<GpuResource> gpu_;
    mutable bool rendered_ = false;
};

} // namespace engine

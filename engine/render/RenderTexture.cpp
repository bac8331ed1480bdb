/*
 * Sets up a render target within fixed limits and reads its picture back through the current
 * engine's render module.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/RenderModule.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)),
      depthBits_(depthBits == 0 || depthBits == 16 || depthBits == 24 || depthBits == 32 ? depthBits : 24) {}

std::shared_ptr<Texture> RenderTexture::ReadPixels() const {
    // If any link is missing, from an undrawn target to a backend returning null, the clear image
    // below is returned, so callers never get null.
    if (rendered_ && Engine::HasCurrent())
        if (RenderModule* m = Engine::Current().GetModule<RenderModule>())
            if (auto t = m->backend().ReadTarget(*this)) return t;
    return std::make_shared<Texture>(width_, height_, Color::clear());
}

void RenderTexture::Release() {
    gpu_.reset();
    rendered_ = false;
}

} // namespace engine

#include "engine/ui/Sprite.h"

#include <algorithm>

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, int textureWidth, int textureHeight, const Rect& rect, const Vector4& border,
               float pixelsPerUnit)
    : texture_(std::move(texture)),
      textureWidth_(std::max(1, textureWidth)),
      textureHeight_(std::max(1, textureHeight)),
      rect_(rect),
      border_(border),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100) {}

Rect Sprite::uv() const {
    const float w = static_cast<float>(textureWidth_), h = static_cast<float>(textureHeight_);
    return Rect(rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h);
}

} // namespace engine

#pragma once
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector4.h"

namespace engine {

class Texture;

// A picture for UI images: a rectangle of a texture, with borders for nine-slice scaling.
class Sprite : public Asset {
public:
    // rect is in texture pixels from the texture's top-left corner; border is left, bottom,
    // right, top in pixels; pixelsPerUnit is how many texture pixels make one UI unit at a
    // canvas scale of 1 (100 by default, like the canvas reference).
    Sprite(std::shared_ptr<Texture> texture, int textureWidth, int textureHeight, const Rect& rect,
           const Vector4& border = {}, float pixelsPerUnit = 100);

    // A sprite showing a whole texture; nullptr without one.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, const Vector4& border = {},
                                               float pixelsPerUnit = 100);
    // Makes sprites loadable by resource path: "<path>.png" as a whole picture, or a description
    // "<path>.sprite.json": {"texture": "UI/Sprites/Button", "rect": [x, y, w, h] (pixels from the
    // top-left, default the whole texture), "border": [left, bottom, right, top], "pixelsPerUnit": 100}.
    static void RegisterLoader();

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Vector4& border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    int textureWidth() const { return textureWidth_; }
    int textureHeight() const { return textureHeight_; }
    // The rect in 0..1 texture coordinates, v down from the first row.
    Rect uv() const;

private:
    std::shared_ptr<Texture> texture_;
    int textureWidth_;
    int textureHeight_;
    Rect rect_;
    Vector4 border_;
    float pixelsPerUnit_;
};

} // namespace engine

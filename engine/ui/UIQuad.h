#pragma once
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {

class Font;
class Sprite;

// One textured, tinted rectangle of the UI's draw list, in screen pixels with the origin at the
// top-left and y down (the overlay's convention). Its picture is a sprite, a font atlas page, or
// plain white when both are empty.
struct UIQuad {
    Rect screen;
    Rect uv;  // 0..1 in the texture, v down from its first row
    Color color = Color::white();
    const Sprite* sprite = nullptr;
    Font* font = nullptr;
    int fontPage = -1;
};

} // namespace engine

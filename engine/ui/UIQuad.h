#pragma once
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Font;
class Sprite;

// One textured, tinted rectangle of the UI's draw list, in screen pixels with the origin at the
// top-left and y down (the overlay's convention). Its picture is a sprite, a font atlas page, or
// plain white when both are empty. A quad of a turned element carries its four corners instead
// (screen is then their bounding box) and leaves clipping to the overlay.
struct UIQuad {
    Rect screen;
    Rect uv;  // 0..1 in the texture, v down from its first row
    Color color = Color::white();
    const Sprite* sprite = nullptr;
    Font* font = nullptr;
    int fontPage = -1;
    // Corners of a turned quad: where the picture's top-left, top-right, bottom-right and
    // bottom-left land on screen.
    bool rotated = false;
    Vector2 corners[4];
    // The mask rectangle the overlay must cut a turned quad to (screen space).
    bool clipped = false;
    Rect clip;
};

} // namespace engine

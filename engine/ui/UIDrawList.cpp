/*
 * Turns UI rectangles into screen quads for the overlay. Clip, opacity and rotation are settings
 * that apply only to rectangles added after them, so a caller sets them before each add. World
 * rectangles are flipped to y down and passed to AddScreen, which trims an upright quad to the
 * mask or turns the corners of a rotated one. Reset must come first, since the flips use the
 * height it stores.
 */
#include "engine/ui/UIDrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The old clip rectangle and pivot stay in place; the cleared flags keep them from taking effect.
void UIDrawList::Reset(float screenHeight) {
    quads_.clear();
    screenHeight_ = screenHeight;
    clipped_ = false;
    alpha_ = 1;
    rotated_ = false;
}

void UIDrawList::SetRotation(const Vector2& pivotWorld, float radians) {
    rotated_ = true;
    pivot_ = {pivotWorld.x, screenHeight_ - pivotWorld.y};
    // Counter-clockwise on screen is clockwise in the y-down space the quads are kept in.
    cos_ = std::cos(radians);
    // With a quarter turn, sin_ is -1: a corner 10 right of the pivot lands 10 above it.
    sin_ = -std::sin(radians);
}

void UIDrawList::SetClip(bool clipped, const Rect& worldClip) {
    clipped_ = clipped;
    // The top edge becomes the smallest y: on a 600 high screen, y 100 with height 50 starts at
    // 450.
    clip_ = Rect(worldClip.x, screenHeight_ - worldClip.yMax(), worldClip.width, worldClip.height);
}

void UIDrawList::Add(const Rect& world, const Rect& uv, const Color& color, const Sprite* sprite) {
    AddScreen(Rect(world.x, screenHeight_ - world.yMax(), world.width, world.height), uv, color, sprite, nullptr, -1);
}

void UIDrawList::AddScreen(const Rect& screen, const Rect& uv, const Color& color, const Sprite* sprite, Font* font, int fontPage) {
    // Past this test the width and height are positive, which the divisions by them below need.
    if (screen.width <= 0 || screen.height <= 0) return;
    Color c = color;
    c.a *= alpha_;
    if (c.a <= 0) return;
    Rect r = screen;
    Rect t = uv;
    if (rotated_) {
        UIQuad q;
        q.uv = uv;
        q.color = c;
        q.sprite = sprite;
        q.font = font;
        q.fontPage = fontPage;
        q.rotated = true;
        q.clipped = clipped_;
        q.clip = clip_;
        const Vector2 in[4] = {{r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const Vector2 d = in[i] - pivot_;
            q.corners[i] = {pivot_.x + d.x * cos_ - d.y * sin_, pivot_.y + d.x * sin_ + d.y * cos_};
            x0 = std::min(x0, q.corners[i].x);
            y0 = std::min(y0, q.corners[i].y);
            x1 = std::max(x1, q.corners[i].x);
            y1 = std::max(y1, q.corners[i].y);
        }
        q.screen = Rect::MinMaxRect(x0, y0, x1, y1);
        // Tests the bounding box only, so a quad kept here may still lie partly or wholly outside
        // the mask.
        if (clipped_ && !q.screen.Overlaps(clip_)) return;
        quads_.push_back(q);
        return;
    }
    if (clipped_) {
        const float x0 = std::max(r.xMin(), clip_.xMin()), x1 = std::min(r.xMax(), clip_.xMax());
        const float y0 = std::max(r.yMin(), clip_.yMin()), y1 = std::min(r.yMax(), clip_.yMax());
        if (x1 <= x0 || y1 <= y0) return;
        // Texture units per pixel, so the picture is cut and not squeezed: a 100 wide quad with u
        // 0..1, clipped to pixels 25..75, gets u 0.25 and width 0.5.
        const float su = uv.width / r.width, sv = uv.height / r.height;
        t = Rect(uv.x + (x0 - r.x) * su, uv.y + (y0 - r.y) * sv, (x1 - x0) * su, (y1 - y0) * sv);
        r = Rect::MinMaxRect(x0, y0, x1, y1);
    }
    UIQuad q;
    q.screen = r;
    q.uv = t;
    q.color = c;
    q.sprite = sprite;
    q.font = font;
    q.fontPage = fontPage;
    quads_.push_back(q);
}

} // namespace engine

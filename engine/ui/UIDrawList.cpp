#include "engine/ui/UIDrawList.h"

#include <algorithm>

namespace engine {

void UIDrawList::Reset(float screenHeight) {
    quads_.clear();
    screenHeight_ = screenHeight;
    clipped_ = false;
    alpha_ = 1;
}

void UIDrawList::SetClip(bool clipped, const Rect& worldClip) {
    clipped_ = clipped;
    clip_ = Rect(worldClip.x, screenHeight_ - worldClip.yMax(), worldClip.width, worldClip.height);
}

void UIDrawList::Add(const Rect& world, const Rect& uv, const Color& color, const Sprite* sprite) {
    AddScreen(Rect(world.x, screenHeight_ - world.yMax(), world.width, world.height), uv, color, sprite, nullptr, -1);
}

void UIDrawList::AddScreen(const Rect& screen, const Rect& uv, const Color& color, const Sprite* sprite, Font* font, int fontPage) {
    if (screen.width <= 0 || screen.height <= 0) return;
    Color c = color;
    c.a *= alpha_;
    if (c.a <= 0) return;
    Rect r = screen;
    Rect t = uv;
    if (clipped_) {
        const float x0 = std::max(r.xMin(), clip_.xMin()), x1 = std::min(r.xMax(), clip_.xMax());
        const float y0 = std::max(r.yMin(), clip_.yMin()), y1 = std::min(r.yMax(), clip_.yMax());
        if (x1 <= x0 || y1 <= y0) return;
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

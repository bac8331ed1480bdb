/*
 * Turns the screen's safe rectangle into anchor fractions on the object's RectTransform, then
 * widens the listed children by the insets. Update compares the screen with what Apply last
 * recorded and calls it only on a change. Apply places its own rectangle first, since the
 * children's widening uses that rectangle's measured size.
 */
#include "engine/ui/SafeArea.h"

#include <algorithm>

#include "engine/core/TypeBuilder.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(SafeArea) { t.Field("bleed", &SafeArea::bleed); }

void SafeArea::OnEnable() { Apply(); }

void SafeArea::Update() {
    const Rect safe = Screen::safeArea();
    // The screen size counts too: the same safe rectangle on another size gives other fractions.
    if (safe == applied_ && Screen::width() == screenW_ && Screen::height() == screenH_) return;
    Apply();
}

void SafeArea::Apply() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Rect safe = Screen::safeArea();
    const float w = static_cast<float>(std::max(1, Screen::width())), h = static_cast<float>(std::max(1, Screen::height()));
    // A safe span of 50 to 950 on a 1000-pixel width gives anchors 0.05 and 0.95.
    rt->SetAnchors({safe.xMin() / w, safe.yMin() / h}, {safe.xMax() / w, safe.yMax() / h});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    applied_ = safe;
    // Backdrops: back out over the insets along the screen edges they touch, in this rectangle's
    // units (the canvas scale between pixels and units).
    if (bases_.size() != bleed.size()) {
        bases_.clear();
        for (const auto& r : bleed)
            if (RectTransform* b = r.get()) bases_.push_back({r, b->offsetMin(), b->offsetMax()});
    }
    const Rect world = rt->worldRect();
    // A rectangle 500 units wide covering 1000 pixels gives 0.5, so a 40-pixel inset becomes 20
    // units.
    const float units = world.width > 0 ? rt->rect().width / world.width : 1.0f;
    const float left = safe.xMin() * units, bottom = safe.yMin() * units;
    const float right = (w - safe.xMax()) * units, top = (h - safe.yMax()) * units;
    for (const Base& base : bases_) {
        RectTransform* b = base.rect.get();
        if (!b) continue;
        Vector2 lo = base.offsetMin, hi = base.offsetMax;
        if (b->anchorMin().x <= 0) lo.x -= left;
        if (b->anchorMin().y <= 0) lo.y -= bottom;
        if (b->anchorMax().x >= 1) hi.x += right;
        if (b->anchorMax().y >= 1) hi.y += top;
        b->SetOffsetMin(lo);
        b->SetOffsetMax(hi);
    }
    screenW_ = Screen::width();
    screenH_ = Screen::height();
}

} // namespace engine

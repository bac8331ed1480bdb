/*
 * Turns an image into textured quads: one for a plain image, up to nine for a sliced one, and part
 * of a quad or a set of strips for a partial fill. Populate first settles the drawn rectangle,
 * then ties texture coordinates to it through UvMap, so a fill uncovers the sprite rather than
 * squeezing it. Radial fills go through AddRadial, which splits the wedge into convex pieces by
 * quadrant and cuts those into vertical strips. Angles are in degrees, counter-clockwise from the
 * right, with y up.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/AssetCodec.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

ENGINE_REGISTER(Image) {
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Field("fillCenter", &Image::fillCenter);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

namespace {
// Texture coordinates of a world point inside the drawn rectangle (v down).
struct UvMap {
    Rect world;
    Rect uv;
    float U(float x) const { return uv.x + (x - world.x) / world.width * uv.width; }
    float V(float y) const { return uv.y + (world.yMax() - y) / world.height * uv.height; }
    // World y points up and v down, so the rectangle's v starts at the upper edge y1 and the
    // height is V(y0) - V(y1).
    Rect Sub(float x0, float y0, float x1, float y1) const { return Rect(U(x0), V(y1), U(x1) - U(x0), V(y0) - V(y1)); }
};

void AddSub(UIDrawList& list, const UvMap& m, float x0, float y0, float x1, float y1, const Color& c, const Sprite* sp) {
    // Drops empty or inverted areas, so callers need not test for them.
    if (x1 <= x0 || y1 <= y0) return;
    list.Add(Rect::MinMaxRect(x0, y0, x1, y1), m.Sub(x0, y0, x1, y1), c, sp);
}

struct Point {
    float x, y;
};

// The part of the rectangle whose angle around `c` lies in [a, b] degrees, b - a <= 90 and both
// inside one quadrant around c: a convex polygon.
std::vector<Point> WedgePiece(const Rect& r, Point c, float a, float b, int quadrant) {
    // X and Y are the only two sides a ray in this quadrant can reach, for example right and top
    // in quadrant 0.
    const float X = (quadrant == 0 || quadrant == 3) ? r.xMax() : r.xMin();
    const float Y = quadrant < 2 ? r.yMax() : r.yMin();
    // The centre sits in the corner this quadrant faces, so the quadrant has no area inside the
    // rectangle.
    if ((X - c.x) == 0 && (Y - c.y) == 0) return {};
    auto onBoundary = [&](float deg) {
        const float rad = deg * Mathf::Deg2Rad;
        const float dx = std::cos(rad), dy = std::sin(rad);
        float t = 1e30f;
        // Distance along the ray to each side; the nearer one is where the ray leaves the
        // rectangle. A direction nearly parallel to a side is not divided by.
        if (std::fabs(dx) > 1e-6f) t = std::min(t, (X - c.x) / dx);
        if (std::fabs(dy) > 1e-6f) t = std::min(t, (Y - c.y) / dy);
        if (t < 0 || t > 1e29f) t = 0;
        return Point{c.x + dx * t, c.y + dy * t};
    };
    std::vector<Point> poly{c, onBoundary(a)};
    // atan2 answers within -180 to 180, while `a` may lie outside that range, so the angle is
    // shifted into the turn starting at `a`. For a wedge from 270 to 360, a corner at -45 becomes
    // 315 and is found inside.
    float corner = std::atan2(Y - c.y, X - c.x) * Mathf::Rad2Deg;
    while (corner < a) corner += 360;
    while (corner >= a + 360) corner -= 360;
    // The corner belongs to the outline only when strictly between the two rays; on a ray, that
    // ray's boundary point already covers it.
    if (corner > a && corner < b) poly.push_back({X, Y});
    poly.push_back(onBoundary(b));
    return poly;
}

// Span of a convex polygon along the vertical line at x; false when the line misses it.
bool VerticalSpan(const std::vector<Point>& poly, float x, float& lo, float& hi) {
    bool any = false;
    lo = 1e30f;
    hi = -1e30f;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point& p = poly[i];
        const Point& q = poly[(i + 1) % poly.size()];
        // A positive product means that both ends lie on the same side of the line, so the edge
        // does not cross it.
        if ((p.x - x) * (q.x - x) > 0) continue;
        if (p.x == q.x) {
            if (p.x != x) continue;
            lo = std::min({lo, p.y, q.y});
            hi = std::max({hi, p.y, q.y});
        } else {
            const float y = p.y + (x - p.x) / (q.x - p.x) * (q.y - p.y);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        any = true;
    }
    // A line that only touches a corner has no height and counts as a miss.
    return any && hi > lo;
}

// Radial fill: the wedge from `start` sweeping `sweep` degrees (negative: clockwise) around c,
// drawn as thin vertical strips, each spanning the wedge at its centre line.
void AddRadial(UIDrawList& list, const UvMap& m, Point c, float start, float sweep, const Color& col, const Sprite* sp) {
    const Rect& r = m.world;
    // Makes the range ascending whatever the direction: start 90 with sweep -45 becomes 45 to 90.
    float a = sweep >= 0 ? start : start + sweep;
    float b = a + std::fabs(sweep);
    if (b - a <= 1e-4f) return;
    std::vector<std::vector<Point>> pieces;
    while (b - a > 1e-4f) {
        // Cuts the range at multiples of 90, as WedgePiece needs: 45 to 200 becomes 45–90, 90–180
        // and 180–200. floor also handles negative angles, taking -30 to -90.
        const float q0 = std::floor(a / 90.0f) * 90.0f;
        const float end = std::min(b, q0 + 90.0f);
        // % keeps the sign in C++, so 4 is added and the remainder taken again: quadrant -1
        // becomes 3.
        const int quadrant = ((static_cast<int>(q0 / 90.0f) % 4) + 4) % 4;
        auto piece = WedgePiece(r, c, a, end, quadrant);
        if (piece.size() >= 3) pieces.push_back(std::move(piece));
        a = end;
    }
    // Strips are at least 1 wide, and wide rectangles are divided into about 256, which limits the
    // number of quads.
    const float step = std::max(1.0f, r.width / 256.0f);
    for (float x0 = r.xMin(); x0 < r.xMax(); x0 += step) {
        const float x1 = std::min(r.xMax(), x0 + step);
        const float xc = (x0 + x1) * 0.5f;
        std::vector<std::pair<float, float>> spans;
        for (const auto& p : pieces) {
            float lo = 0, hi = 0;
            if (VerticalSpan(p, xc, lo, hi)) spans.emplace_back(std::max(lo, r.yMin()), std::min(hi, r.yMax()));
        }
        std::sort(spans.begin(), spans.end());
        // Joins spans that touch or overlap, so that neighbouring pieces do not blend twice in a
        // translucent image. Separate spans stay apart, as above and below the gap of a nearly
        // full circle. Sorting by lower end makes one pass enough.
        for (std::size_t i = 0; i < spans.size();) {
            float lo = spans[i].first, hi = spans[i].second;
            std::size_t j = i + 1;
            while (j < spans.size() && spans[j].first <= hi + 1e-3f) hi = std::max(hi, spans[j++].second);
            AddSub(list, m, x0, lo, x1, hi, col, sp);
            i = j;
        }
    }
}
} // namespace

float Image::preferredWidth() const {
    if (!sprite) return 0;
    // 100 pixels per unit is the neutral density: a sprite 64 pixels wide is 64 units at 100 and
    // 32 at 200.
    return sprite->rect().width / (sprite->pixelsPerUnit() / 100.0f);
}

float Image::preferredHeight() const {
    if (!sprite) return 0;
    return sprite->rect().height / (sprite->pixelsPerUnit() / 100.0f);
}

void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* rt = rectTransform()) {
        rt->SetAnchors(rt->anchorMin(), rt->anchorMin());
        rt->SetSizeDelta({preferredWidth(), preferredHeight()});
    }
}

void Image::Populate(UIDrawList& list) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect world = rt->unrotatedWorldRect();
    if (world.width <= 0 || world.height <= 0) return;
    const Color c = drawColor();
    const Sprite* sp = sprite.get();
    const Rect uv = sp ? sp->uv() : Rect(0, 0, 1, 1);

    if (preserveAspect && sp && type != Type::Sliced && sp->rect().width > 0 && sp->rect().height > 0) {
        const float aspect = sp->rect().width / sp->rect().height;
        const Vector2 piv = rt->pivot();
        // The rectangle is too wide, so its width shrinks and the pivot shares out the space left
        // over. For 200 × 100 and a square sprite, the width becomes 100, moved right by 50 with a
        // pivot of 0.5. The other branch does the same for height.
        if (world.width / world.height > aspect) {
            const float w = world.height * aspect;
            world = Rect(world.x + (world.width - w) * piv.x, world.y, w, world.height);
        } else {
            const float h = world.width / aspect;
            world = Rect(world.x, world.y + (world.height - h) * piv.y, world.width, h);
        }
    }
    // Built after the aspect correction, so fills cover the corrected rectangle.
    const UvMap m{world, uv};
    const float x0 = world.xMin(), x1 = world.xMax(), y0 = world.yMin(), y1 = world.yMax();

    if (type == Type::Sliced && sp) {
        const Vector4 b = sp->border();  // left, bottom, right, top (texture pixels)
        // Without a border there is nothing to slice, and the image falls through to the plain
        // quad below.
        if (b.x + b.y + b.z + b.w > 0) {
            // Texture pixels → units → screen pixels.
            const Rect local = rt->rect();
            const float pixelScale = local.width > 0 ? world.width / local.width : 1;
            const float k = pixelScale / (sp->pixelsPerUnit() / 100.0f) / std::max(1e-4f, pixelsPerUnitMultiplier);
            float L = b.x * k, B = b.y * k, R = b.z * k, T = b.w * k;
            // Borders that do not fit shrink in proportion: 60 + 60 in a width of 100 become 50 +
            // 50. The middle column is then empty and is skipped in the loop.
            if (L + R > world.width) {
                const float s = world.width / (L + R);
                L *= s;
                R *= s;
            }
            if (B + T > world.height) {
                const float s = world.height / (B + T);
                B *= s;
                T *= s;
            }
            const float tw = static_cast<float>(sp->textureWidth()), th = static_cast<float>(sp->textureHeight());
            const float xs[4] = {x0, x0 + L, x1 - R, x1};
            const float ys[4] = {y0, y0 + B, y1 - T, y1};
            // Texture cuts use the unscaled border, so a shrunk border still shows all of its
            // pixels, only smaller.
            const float us[4] = {uv.x, uv.x + b.x / tw, uv.xMax() - b.z / tw, uv.xMax()};
            const float vs[4] = {uv.yMax(), uv.yMax() - b.y / th, uv.y + b.w / th, uv.y};  // by world row, v down
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    if (i == 1 && j == 1 && !fillCenter) continue;
                    if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                    list.Add(Rect::MinMaxRect(xs[i], ys[j], xs[i + 1], ys[j + 1]),
                             Rect(us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]), c, sp);
                }
            return;
        }
    }

    if (type != Type::Filled) {
        list.Add(world, uv, c, sp);
        return;
    }

    const float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0) return;
    // A full image takes one quad, without going through the partial fill code.
    if (amount >= 1) {
        list.Add(world, uv, c, sp);
        return;
    }
    const float W = world.width, H = world.height;
    switch (fillMethod) {
    case FillMethod::Horizontal:
        // Filling starts at the right edge for origin 1 and at the left for other values: a width
        // of 200 at 0.25 covers 50.
        if (fillOrigin == 1) AddSub(list, m, x1 - W * amount, y0, x1, y1, c, sp);
        else AddSub(list, m, x0, y0, x0 + W * amount, y1, c, sp);
        return;
    case FillMethod::Vertical:
        if (fillOrigin == 1) AddSub(list, m, x0, y1 - H * amount, x1, y1, c, sp);
        else AddSub(list, m, x0, y0, x1, y0 + H * amount, c, sp);
        return;
    case FillMethod::Radial90: {
        // Lower angle of the quadrant that each corner looks into, in the order of `corners`. The
        // top left corner looks from 270 to 360; a clockwise fill begins at the upper angle and
        // sweeps back.
        static const float kLower[4] = {0, 270, 180, 90};
        // The origin is an index into four-entry tables, so values outside 0 to 3 are brought into
        // range.
        const int o = std::clamp(fillOrigin, 0, 3);
        const Point corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        const float sweep = 90 * amount;
        if (fillClockwise) AddRadial(list, m, corners[o], kLower[o] + 90, -sweep, c, sp);
        else AddRadial(list, m, corners[o], kLower[o], sweep, c, sp);
        return;
    }
    case FillMethod::Radial180: {
        // Centre on the origin edge; the sweep starts a quarter turn from the inward direction.
        static const float kInward[4] = {90, 0, 270, 180};
        const int o = std::clamp(fillOrigin, 0, 3);
        const Point centres[4] = {{(x0 + x1) / 2, y0}, {x0, (y0 + y1) / 2}, {(x0 + x1) / 2, y1}, {x1, (y0 + y1) / 2}};
        const float sweep = 180 * amount;
        if (fillClockwise) AddRadial(list, m, centres[o], kInward[o] + 90, -sweep, c, sp);
        else AddRadial(list, m, centres[o], kInward[o] - 90, sweep, c, sp);
        return;
    }
    case FillMethod::Radial360:
    default: {
        static const float kStart[4] = {270, 0, 90, 180};  // bottom, right, top, left
        const int o = std::clamp(fillOrigin, 0, 3);
        const float sweep = 360 * amount;
        // A negative sweep runs clockwise: from the top at 0.25 it goes from 90 to 0, the upper
        // right quarter.
        AddRadial(list, m, {(x0 + x1) / 2, (y0 + y1) / 2}, kStart[o], fillClockwise ? -sweep : sweep, c, sp);
        return;
    }
    }
}

} // namespace engine

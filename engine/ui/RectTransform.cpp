/*
 * Computes rectangles from anchors, pivot and size relative to the parent's rectangle, and keeps
 * the Transform's local position in step with them. Setters first absorb outside moves of the
 * Transform, then change the fields, then call Refresh or Sync to write the position. The last
 * position written is remembered, which is how an outside move is noticed. Sizes are not cached:
 * rect() derives them from the ancestors on each call.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(RectTransform) {
    t.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin);
    t.Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax);
    t.Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot);
    t.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);
    t.Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
}

namespace {
bool Same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
} // namespace

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    // Without a parent RectTransform the anchors add nothing, and the size is just sizeDelta.
    Vector2 parentSize{};
    if (RectTransform* p = parentRect()) parentSize = p->rect().size();
    // Parent width 200, anchors 0 to 1 and sizeDelta -20 give 180. With pivot 0.5 the rectangle
    // then starts at x = -90, since local coordinates have their origin at the pivot.
    const Vector2 size{(anchorMax_.x - anchorMin_.x) * parentSize.x + sizeDelta_.x,
                       (anchorMax_.y - anchorMin_.y) * parentSize.y + sizeDelta_.y};
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

// Gives the point in the parent's local space from which anchoredPosition is measured: the pivot's
// fraction of the way between the anchors. For a parent 200 wide with pivot 0.5, anchors 0 to 1
// and own pivot 0.25, x is -100 + 0.25 * 200 = -50.
Vector2 RectTransform::AnchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return {};
    const Rect pr = p->rect();
    const Vector2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x, anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {pr.x + a.x * pr.width, pr.y + a.y * pr.height};
}

void RectTransform::AbsorbTransformMove() const {
    // Until the first Sync there is no written position to compare with, so the stored anchored
    // position wins over whatever the Transform holds.
    if (!synced_) return;
    const Vector3 lp = transform()->localPosition();
    if (lp.x == written_.x && lp.y == written_.y) return;
    // Uses the current anchors and pivot, so callers must absorb before changing them; otherwise
    // the move would be measured from the wrong point.
    const Vector2 ref = AnchorReference();
    anchoredPosition_ = {lp.x - ref.x, lp.y - ref.y};
    written_ = lp;
}

Vector2 RectTransform::anchoredPosition() const {
    AbsorbTransformMove();
    return anchoredPosition_;
}

void RectTransform::Sync() {
    AbsorbTransformMove();
    const Vector2 ref = AnchorReference();
    Vector3 lp = transform()->localPosition();
    // Layout sets only x and y; the Transform's own z is kept.
    const Vector3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z};
    if (lp.x != want.x || lp.y != want.y) transform()->SetLocalPosition(want);
    written_ = want;
    synced_ = true;
}

void RectTransform::Refresh() {
    Sync();
    Transform* t = transform();
    // Children are refreshed too because their reference points depend on this rectangle's size
    // and pivot. The walk does not pass through a child that has no RectTransform.
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* c = t->GetChild(i)->gameObject()->GetComponent<RectTransform>()) c->Refresh();
}

void RectTransform::Awake() { Refresh(); }

// Before a change, the anchored position absorbs any move of the Transform made in code, so the
// change never undoes it.
void RectTransform::SetAnchorMin(const Vector2& v) {
    AbsorbTransformMove();
    if (Same(v, anchorMin_)) return;
    anchorMin_ = v;
    Refresh();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    AbsorbTransformMove();
    if (Same(v, anchorMax_)) return;
    anchorMax_ = v;
    Refresh();
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    AbsorbTransformMove();
    if (Same(min, anchorMin_) && Same(max, anchorMax_)) return;
    anchorMin_ = min;
    anchorMax_ = max;
    Refresh();
}
void RectTransform::SetPivot(const Vector2& v) {
    AbsorbTransformMove();
    if (Same(v, pivot_)) return;
    pivot_ = v;
    Refresh();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    AbsorbTransformMove();
    if (Same(v, sizeDelta_)) return;
    sizeDelta_ = v;
    Refresh();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    AbsorbTransformMove();
    anchoredPosition_ = v;
    // Sync is enough here: moving the rectangle changes neither its size nor its pivot, so the
    // children's local positions still hold.
    Sync();
}

Vector2 RectTransform::offsetMin() const {
    const Vector2 ap = anchoredPosition();
    return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
    const Vector2 ap = anchoredPosition();
    return {ap.x + sizeDelta_.x * (1 - pivot_.x), ap.y + sizeDelta_.y * (1 - pivot_.y)};
}
void RectTransform::SetOffsetMin(const Vector2& v) {
    const Vector2 off = v - offsetMin();
    const Vector2 ap = anchoredPosition();
    sizeDelta_ = sizeDelta_ - off;
    // Moves the lower-left corner and leaves the upper-right one in place. With size 100, pivot
    // 0.5 and a shift of 10, the size becomes 90 and the position moves by 5, so the far edge
    // stays at 5 + 45 = 50.
    anchoredPosition_ = {ap.x + off.x * (1 - pivot_.x), ap.y + off.y * (1 - pivot_.y)};
    Refresh();
}
void RectTransform::SetOffsetMax(const Vector2& v) {
    const Vector2 off = v - offsetMax();
    const Vector2 ap = anchoredPosition();
    sizeDelta_ = sizeDelta_ + off;
    // The mirror case: the position moves by the pivot's share of the growth, which keeps the
    // lower-left corner fixed.
    anchoredPosition_ = {ap.x + off.x * pivot_.x, ap.y + off.y * pivot_.y};
    Refresh();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    AbsorbTransformMove();
    const int i = axis == Axis::Horizontal ? 0 : 1;
    Vector2 parentSize{};
    if (RectTransform* p = parentRect()) parentSize = p->rect().size();
    // Subtracts the part the anchors already supply: size 150 in a parent 200 wide with anchors 0
    // to 1 gives sizeDelta -50, and rect() adds the 200 back.
    sizeDelta_[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    Refresh();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    AbsorbTransformMove();
    const int axis = edge == Edge::Left || edge == Edge::Right ? 0 : 1;
    const bool fromEnd = edge == Edge::Right || edge == Edge::Top;
    const float a = fromEnd ? 1.0f : 0.0f;
    anchorMin_[axis] = a;
    // Both anchors meet on the chosen edge, so sizeDelta is the full size on this axis and no
    // longer follows the parent's size. The other axis is left alone.
    anchorMax_[axis] = a;
    sizeDelta_[axis] = size;
    // Converts the inset of the near edge to a pivot position. Inset 10, size 40 and pivot 0.5
    // give 30 from the left or bottom, and -30 from the right or top.
    anchoredPosition_[axis] = fromEnd ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
    Refresh();
}

void RectTransform::Stretch() {
    AbsorbTransformMove();
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    anchoredPosition_ = {0, 0};
    Refresh();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const Rect r = rect();
    const Transform* t = transform();
    // The order is bottom-left, top-left, top-right, bottom-right in the rectangle's own axes;
    // after a rotation these names need not match the screen.
    corners[0] = t->TransformPoint({r.xMin(), r.yMin(), 0});
    corners[1] = t->TransformPoint({r.xMin(), r.yMax(), 0});
    corners[2] = t->TransformPoint({r.xMax(), r.yMax(), 0});
    corners[3] = t->TransformPoint({r.xMax(), r.yMin(), 0});
}

Rect RectTransform::worldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // Any corner can be the outermost one once the rectangle is rotated, so all four take part in
    // the bounds.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

Rect RectTransform::unrotatedWorldRect() const {
    const Rect r = rect();
    const Vector3 p = transform()->position();
    const Vector3 s = transform()->lossyScale();
    // Absolute scales keep width and height from turning negative when the object is mirrored.
    const float sx = std::fabs(s.x), sy = std::fabs(s.y);
    return Rect(p.x + r.x * sx, p.y + r.y * sy, r.width * sx, r.height * sy);
}

float RectTransform::screenAngle() const {
    const Vector3 right = transform()->TransformDirection({1, 0, 0});
    // In radians, counter-clockwise from the x axis.
    return std::atan2(right.y, right.x);
}

Vector2 RectTransform::ScreenToLocal(const Vector2& p) const {
    // Screen pixels serve directly as world x and y; the z comes from this object so that the
    // point lies at its depth.
    const Vector3 l = transform()->InverseTransformPoint({p.x, p.y, transform()->position().z});
    return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(const Vector2& p) const {
    // Testing in local space takes rotation and scale into account, which a test against
    // worldRect() would not. Points on the edges count as inside.
    const Vector2 l = ScreenToLocal(p);
    const Rect r = rect();
    return l.x >= r.xMin() && l.x <= r.xMax() && l.y >= r.yMin() && l.y <= r.yMax();
}

} // namespace engine

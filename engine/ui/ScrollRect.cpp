/*
 * Moves a content rectangle by its anchored position in answer to drags, the wheel, code and time.
 * UpdateBounds measures view and content as two boxes in the view's local space; CalculateOffset,
 * the normalized positions and SetNormalized work from those boxes, so they must be fresh before
 * use. The drag handlers place the content straight from the pointer, while LateUpdate measures
 * the drag's speed and, once dragging_ is cleared, glides or springs. Notify runs from OnScroll
 * and LateUpdate, so a move made by a drag or by SetNormalized is reported in the next LateUpdate.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(ScrollRect) {
    t.Field("content", &ScrollRect::content);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("movementType", &ScrollRect::movementType);
    t.Field("elasticity", &ScrollRect::elasticity);
    t.Field("inertia", &ScrollRect::inertia);
    t.Field("decelerationRate", &ScrollRect::decelerationRate);
    t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    t.Field("viewport", &ScrollRect::viewport);
    t.Field("onValueChanged", &ScrollRect::onValueChanged);
    t.Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
    t.Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
    t.Method("StopMovement", &ScrollRect::StopMovement);
}

namespace {
// How far content pulled past an edge by `over` moves: less and less the further it goes.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return over;
    // With a view of 100, a pull of 100 gives (1 - 1 / 1.55) * 100, about 35 units; however long
    // the pull, the result stays within the view size.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}
} // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view) return;
    const Rect vr = view->rect();
    view_ = {{vr.xMin(), vr.yMin()}, {vr.xMax(), vr.yMax()}};
    if (!c) {
        content_ = view_;
        return;
    }
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 mx{-mn.x, -mn.y};
    for (const Vector3& w : corners) {
        const Vector3 l = view->transform()->InverseTransformPoint(w);
        mn = Vector2::Min(mn, {l.x, l.y});
        mx = Vector2::Max(mx, {l.x, l.y});
    }
    // Content smaller than the view behaves as if it were as large, placed by its pivot.
    Vector2 size = mx - mn, centre = (mn + mx) * 0.5f;
    const Vector2 excess = view_.size() - size;
    const Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a)
        if (excess[a] > 0) {
            // Content 60 high in a view of 100 with pivot 1 has 40 to spare: its centre drops by
            // 20 and its size becomes 100, so the top edge stays where it was.
            centre[a] -= excess[a] * (pivot[a] - 0.5f);
            size[a] = view_.size()[a];
        }
    content_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the correction that brings the content, once moved by delta, back to covering the view.
// With a view from 0 to 100 and content from -50 to 150, a delta of 70 puts the left edge at 20,
// so the offset is -20. A disabled axis gives 0.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = content_.min, mx = content_.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        const float maxOffset = view_.max.x - mx.x, minOffset = view_.min.x - mn.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOffset = view_.max.y - mx.y, minOffset = view_.min.y - mn.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

void ScrollRect::OnEnable() {
    // Makes the first LateUpdate only record a position, so no speed is taken from where the
    // content lay before it was disabled.
    prevValid_ = false;
    velocity_ = {};
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    if (!isActiveAndEnabled() || !content || !view) return;
    UpdateBounds();
    pointerStartLocal_ = view->ScreenToLocal(e.position);
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    if (!dragging_ || !content || !view) return;
    UpdateBounds();
    Vector2 p = contentStart_ + (view->ScreenToLocal(e.position) - pointerStartLocal_);
    const Vector2 offset = CalculateOffset(p - content->anchoredPosition());
    p += offset;
    if (movementType == MovementType::Elastic) {
        // The offset has already put p on the edge; this lets it back out by the damped share. In
        // a view of 100, an offset of -100 ends about 35 past the edge.
        if (offset.x != 0) p.x -= RubberDelta(offset.x, view_.size().x);
        if (offset.y != 0) p.y -= RubberDelta(offset.y, view_.size().y);
    }
    SetContentAnchoredPosition(p);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    Vector2 d = e.scrollDelta;
    d.y = -d.y;  // wheel away from the user shows what lies above
    if (vertical && !horizontal) {
        // On a one-axis view the stronger wheel direction drives that axis, so a sideways wheel
        // still scrolls a vertical list.
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
        d.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
        d.y = 0;
    }
    Vector2 p = content->anchoredPosition() + d * scrollSensitivity;
    // Elastic content may overshoot here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped) p += CalculateOffset(p - content->anchoredPosition());
    SetContentAnchoredPosition(p);
    Notify();
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset({});
    if (dt > 0 && !dragging_ && (offset != Vector2::zero() || velocity_ != Vector2::zero())) {
        Vector2 p = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity_[a];
                // velocity_ carries the spring's speed from frame to frame, so a glide that
                // crosses an edge passes its speed on to the spring.
                p[a] = Mathf::SmoothDamp(p[a], p[a] + offset[a], speed, elasticity, std::numeric_limits<float>::infinity(), dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity_[a] = speed;
            } else if (inertia) {
                // The power makes the slowing independent of frame rate: at 0.135, a speed of 1000
                // is 135 after one second, in however many frames.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
                p[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            const Vector2 o = CalculateOffset(p - c->anchoredPosition());
            p += o;
        }
        SetContentAnchoredPosition(p);
    }
    if (dragging_ && inertia && dt > 0 && prevValid_) {
        const Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
        // Blending smooths uneven pointer steps: at a dt of 0.02, a fifth of the way to the new
        // speed is taken. The result is the glide's starting speed on release.
        velocity_ = Vector2::Lerp(velocity_, fresh, dt * 10);
    }
    prevPosition_ = c->anchoredPosition();
    prevValid_ = true;
    Notify();
}

void ScrollRect::Notify() {
    const Vector2 n = normalizedPosition();
    if (n == lastNotified_) return;
    // Stored before the call, so a listener that leads back here at the same position isn't told
    // again.
    lastNotified_ = n;
    onValueChanged.Invoke(n);
}

Vector2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    const float hidden = content_.size().x - view_.size().x;
    if (hidden <= 1e-4f) return view_.min.x > content_.min.x ? 1.0f : 0.0f;
    // Content 300 wide in a view of 100 hides 200; with its left edge 50 beyond the view's, this
    // is 0.25. Content pulled past an edge gives a value outside 0..1.
    return (view_.min.x - content_.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    const float hidden = content_.size().y - view_.size().y;
    if (hidden <= 1e-4f) return view_.min.y > content_.min.y ? 1.0f : 0.0f;
    return (view_.min.y - content_.min.y) / hidden;
}

void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = content.get();
    if (!c || !std::isfinite(value)) return;
    UpdateBounds();
    const float hidden = content_.size()[axis] - view_.size()[axis];
    // The getters' formula turned round: 0.25 of a hidden 200 puts the content's lower edge 50
    // below the view's. This moves a locked axis too, as it doesn't go through
    // SetContentAnchoredPosition.
    const float wantMin = view_.min[axis] - value * hidden;
    Vector2 p = c->anchoredPosition();
    const float moved = wantMin - content_.min[axis];
    if (std::fabs(moved) > 0.01f) {
        p[axis] += moved;
        c->SetAnchoredPosition(p);
        velocity_[axis] = 0;
        UpdateBounds();
    }
}

void ScrollRect::SetNormalizedPosition(const Vector2& v) {
    SetNormalized(v.x, 0);
    SetNormalized(v.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

} // namespace engine

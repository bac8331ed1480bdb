/*
 * Maps a value in a range to anchor fractions for a fill and a handle, and a pointer position back
 * to a value. A press or drag goes through UpdateDrag, SetNormalizedValue and SetValue to Set,
 * which clamps, stores, redraws and, if asked, notifies. Set returns early on an unchanged value,
 * so callers that alter the range or need a redraw anyway call UpdateVisuals themselves.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(Slider) {
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("direction", &Slider::direction);
    t.Property("minValue", &Slider::minValue, &Slider::SetMinValue);
    t.Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue);
    t.Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers);
    // Writing the property is silent; the SetValue and SetNormalizedValue methods notify.
    t.Property("value", &Slider::value, &Slider::SetValueWithoutNotify);
    t.Field("onValueChanged", &Slider::onValueChanged);
    t.Method("SetValue", &Slider::SetValue);
    t.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
    t.Method("SetNormalizedValue", &Slider::SetNormalizedValue);
}

float Slider::Clamp(float v) const {
    // The limits may come either way round: with 10 and 0, an input of 12 becomes 10. NaN and
    // infinities become the lower limit.
    const float lo = std::fmin(minValue_, maxValue_), hi = std::fmax(minValue_, maxValue_);
    float c = std::isfinite(v) ? Mathf::Clamp(v, lo, hi) : lo;
    if (wholeNumbers_) c = std::round(c);
    return c;
}

// Range changes re-clamp the value silently, as a stored value outside a new range is not a
// player's change.
void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, false);
    // The value may stand while its share of the range changes: 5 lies at 0.5 in 0..10 but at 0.75
    // in -10..10.
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, false);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, false);
    UpdateVisuals();
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    const float c = Clamp(v);
    if (c == value_) return;
    // Stored and drawn before the event, so listeners see the new state.
    value_ = c;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float v) { SetValue(minValue_ + (maxValue_ - minValue_) * Mathf::Clamp01(v)); }

int Slider::axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
bool Slider::reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

void Slider::UpdateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        // At 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed.
        if (reversed()) mn[a] = 1 - n;
        else mx[a] = n;
        f->SetAnchors(mn, mx);
    }
    if (RectTransform* h = handleRect.get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        mn[a] = mx[a] = reversed() ? 1 - n : n;
        h->SetAnchors(mn, mx);
    }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
    UpdateVisuals();
}

// The parent serves as the track because anchors are fractions of it, so the pointer's fraction
// across it is the normalized value.
RectTransform* Slider::ClickRect() const {
    if (RectTransform* h = handleRect.get())
        if (RectTransform* p = h->parentRect()) return p;
    if (RectTransform* f = fillRect.get())
        if (RectTransform* p = f->parentRect()) return p;
    return GetComponent<RectTransform>();
}

void Slider::UpdateDrag(const Vector2& screenPoint) {
    RectTransform* track = ClickRect();
    if (!track) return;
    const Rect r = track->rect();
    const int a = axis();
    const float size = a == 0 ? r.width : r.height;
    if (size <= 0) return;
    const Vector2 local = track->ScreenToLocal(screenPoint) - offset_;
    // Local units count from the pivot, so the rectangle's start is taken off: 50 on a track 200
    // wide starting at -100 gives 0.75.
    const float t = Mathf::Clamp01((local[a] - (a == 0 ? r.x : r.y)) / size);
    SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The base call returns nothing, so its conditions are tested again before the value is
    // touched.
    if (e.button() != PointerEventData::InputButton::Left || !IsInteractable()) return;
    offset_ = {};
    // Grabbing the handle keeps the value where it is; a press elsewhere on the track jumps.
    if (RectTransform* h = handleRect.get(); h && h->ContainsScreenPoint(e.position)) {
        offset_ = h->ScreenToLocal(e.position);  // from the handle's pivot, which sits at the value
    } else {
        UpdateDrag(e.position);
    }
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button() != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateDrag(e.position);
}

// With the threshold off, even a small movement of the handle can count as a drag.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

} // namespace engine

/*
 * Turns pointer events into a stick direction. A press claims one pointer by its id, and press and
 * drag events pass through Follow, which converts the position to a direction. SetInput stores
 * each new direction, moves the handle and then fires the event. Release and disabling send zero
 * down the same path.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(Joystick) {
    t.Field("handle", &Joystick::handle);
    t.Field("handleRange", &Joystick::handleRange);
    t.Field("deadZone", &Joystick::deadZone);
    t.Field("axisOptions", &Joystick::axisOptions);
    t.Field("onValueChanged", &Joystick::onValueChanged);
}

void Joystick::SetInput(const Vector2& v) {
    // An unchanged direction stops here, so holding still fires no event. The new value is stored
    // before the event, so listeners can already read it.
    if (v == input_) return;
    input_ = v;
    if (RectTransform* h = handle.get()) {
        const RectTransform* base = GetComponent<RectTransform>();
        const Vector2 half = base ? base->rect().size() * 0.5f : Vector2{};
        h->SetAnchoredPosition({input_.x * half.x * handleRange, input_.y * half.y * handleRange});
    }
    onValueChanged.Invoke();
}

void Joystick::Follow(const Vector2& p) {
    const RectTransform* base = GetComponent<RectTransform>();
    if (!base) return;
    const Rect r = base->rect();
    const Vector2 half = r.size() * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    const Vector2 local = base->ScreenToLocal(p) - r.center();
    const float range = handleRange > 0 ? handleRange : 1;
    // With a base 200 wide and handleRange 0.5, a pointer 25 right of centre gives 25 / (100 *
    // 0.5) = 0.5, and SetInput puts the handle at 0.5 * 100 * 0.5 = 25, under the pointer.
    Vector2 v{local.x / (half.x * range), local.y / (half.y * range)};
    if (axisOptions == AxisOptions::Horizontal) v.y = 0;
    if (axisOptions == AxisOptions::Vertical) v.x = 0;
    // Runs after the unused axis is cleared, so movement across the stick cannot shorten the
    // remaining axis.
    if (v.magnitude() > 1) v = v.normalized();
    if (v.magnitude() < deadZone) v = {};
    SetInput(v);
}

void Joystick::OnPointerDown(PointerEventData& e) {
    pressed_ = true;
    pointerId_ = e.pointerId;
    Follow(e.position);
}

void Joystick::OnDrag(PointerEventData& e) {
    if (pressed_ && e.pointerId == pointerId_) Follow(e.position);
}

void Joystick::OnPointerUp(PointerEventData& e) {
    // Another finger's release must not reset the stick.
    if (e.pointerId != pointerId_) return;
    pressed_ = false;
    SetInput({});
}

void Joystick::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Joystick::OnDisable() {
    pressed_ = false;
    SetInput({});
}

} // namespace engine

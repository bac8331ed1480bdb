/*
 * Turns pointer presses into a held state with events and a value that ramps between 0 and 1. The
 * pointer handlers switch held_, and Update moves value_ toward the matching end. held_ also
 * guards the events, so a release is reported only after a press, including when the button is
 * disabled while held.
 */
#include "engine/ui/HoldButton.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

ENGINE_REGISTER(HoldButton) {
    t.Field("sensitivity", &HoldButton::sensitivity);
    t.Field("gravity", &HoldButton::gravity);
    t.Field("onPress", &HoldButton::onPress);
    t.Field("onRelease", &HoldButton::onRelease);
}

void HoldButton::Update() {
    Selectable::Update();
    if (held_ && !IsInteractable()) {  // switched off under the finger
        held_ = false;
        onRelease.Invoke();
    }
    const float target = held_ ? 1.0f : 0.0f;
    const float rate = held_ ? sensitivity : gravity;
    // A rate of 0 would otherwise never move the value, so it jumps.
    if (rate <= 0) {
        value_ = target;
        return;
    }
    const float step = rate * Time::unscaledDeltaTime();
    // min and max stop the step at the target, so a long frame cannot overshoot.
    value_ = value_ < target ? std::min(target, value_ + step) : std::max(target, value_ - step);
}

void HoldButton::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button() != PointerEventData::InputButton::Left || !IsInteractable() || held_) return;
    held_ = true;
    // Set here as well as in Update, so that onPress listeners already read the full value.
    if (sensitivity <= 0) value_ = 1;
    onPress.Invoke();
}

void HoldButton::OnPointerUp(PointerEventData& e) {
    Selectable::OnPointerUp(e);
    if (e.button() != PointerEventData::InputButton::Left || !held_) return;
    held_ = false;
    if (gravity <= 0) value_ = 0;
    onRelease.Invoke();
}

void HoldButton::OnDisable() {
    Selectable::OnDisable();
    if (held_) {
        held_ = false;
        onRelease.Invoke();
    }
    value_ = 0;
}

} // namespace engine

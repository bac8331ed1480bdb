/*
 * Keeps an on/off value, fades its graphic to match and tells listeners. Clicks and both setters
 * go through Set, which consults the group while the toggle is active. The toggle joins its group
 * in OnEnable and leaves it in OnDisable; registered_ remembers the group really joined, since the
 * public group field can be changed directly.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

ENGINE_REGISTER(Toggle) {
    t.Field("toggleTransition", &Toggle::toggleTransition);
    t.Field("graphic", &Toggle::graphic);
    t.Field("group", &Toggle::group);
    // Writing the property goes through the quiet setter, so it does not invoke this toggle's
    // listeners.
    t.Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
    t.Field("onValueChanged", &Toggle::onValueChanged);
    t.Method("SetIsOn", &Toggle::SetIsOn);
    t.Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = registered_.get(); old && old != g) old->UnregisterToggle(*this);
    registered_.Reset();
    group = g;
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(*this);
        registered_ = g;
        if (isOn_) g->NotifyToggleOn(*this);
    }
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    // Stored before the group is asked, so that AnyTogglesOn sees the new value.
    isOn_ = value;
    if (ToggleGroup* g = group.get(); g && isActiveAndEnabled()) {
        if (isOn_) {
            // The others are switched off first, so their listeners run before this toggle's own.
            g->NotifyToggleOn(*this, notify);
        } else if (!g->AnyTogglesOn() && !g->allowSwitchOff) {
            isOn_ = true;  // the group needs one on
            // A refused switch-off plays no effect and tells no listener.
            return;
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group.get()) {
        g->RegisterToggle(*this);
        registered_ = g;
    }
    PlayEffect(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = registered_.get()) g->UnregisterToggle(*this);
    registered_.Reset();
    Selectable::OnDisable();
}

void Toggle::Start() { PlayEffect(true); }

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button() != PointerEventData::InputButton::Left || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

} // namespace engine

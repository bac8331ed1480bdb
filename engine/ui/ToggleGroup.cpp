/*
 * Keeps at most one of its registered toggles on when one is switched on, and puts the starting
 * state in order. Toggles register themselves and call NotifyToggleOn, which writes their state
 * directly instead of going back through Toggle::Set. References may go null when a toggle is
 * gone, so each use checks them.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/core/TypeBuilder.h"
#include "engine/ui/Toggle.h"

namespace engine {

ENGINE_REGISTER(ToggleGroup) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    for (const auto& r : toggles_)
        if (r.get() == &toggle) return;
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // Dead references are swept out along with the toggle.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return !r || r.get() == &toggle; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    // Listeners may register or unregister toggles, which would invalidate a loop over toggles_
    // itself.
    const auto copy = toggles_;
    for (const auto& r : copy) {
        Toggle* t = r.get();
        if (!t || t == &toggle || !t->isOn()) continue;
        // Switched off directly: the group check in Toggle::Set would refuse while none is on.
        t->isOn_ = false;
        t->PlayEffect(t->toggleTransition == Toggle::ToggleTransition::None);
        if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& r : toggles_)
        if (r && r->isOn()) out.push_back(r.get());
    return out;
}

// Does not consult allowSwitchOff, so the group can end with none on.
void ToggleGroup::SetAllTogglesOff(bool notify) {
    const auto copy = toggles_;
    for (const auto& r : copy) {
        Toggle* t = r.get();
        if (!t || !t->isOn()) continue;
        t->isOn_ = false;
        t->PlayEffect(true);
        if (notify) t->onValueChanged.Invoke(false);
    }
}

void ToggleGroup::EnsureValidState() {
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty())
        if (Toggle* first = toggles_.front().get()) first->SetIsOn(true);
    // Several on (as loaded): the first keeps its value.
    const auto on = ActiveToggles();
    // Order of registration decides: with A off and B and C on, B stays on and C is switched off.
    if (on.size() > 1) NotifyToggleOn(*on.front());
}

void ToggleGroup::Start() { EnsureValidState(); }

} // namespace engine

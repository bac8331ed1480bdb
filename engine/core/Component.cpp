/*
 * Backs components with their enable state, routines and type record. A changed flag passes from
 * SetEnabled to EnabledFlagChanged, which updates the engine's lists first and then runs the hook.
 * Routines go to the current engine's scheduler.
 */
#include "engine/core/Component.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

const TypeInfo& Component::StaticType() {
    // Registered on the first call, so the order of static initialisation does not matter.
    static const TypeInfo& info = TypeInfo::Register(std::make_unique<TypeInfo>("Component", nullptr, nullptr));
    return info;
}

ENGINE_REGISTER(Behaviour) { t.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled); }

Component::Component() = default;

Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

const std::string& Component::name() const { return owner_->name; }

bool Component::isActiveAndEnabled() const { return owner_ && owner_->activeInHierarchy() && enabledSelf(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->activeInHierarchy() || IsPendingDestroy()) {
        Log::Warning("StartRoutine on \"", owner_ ? owner_->name : std::string("?"),
                     "\": the object is inactive; the routine does not run");
        return {};
    }
    return Engine::Current().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (!Engine::HasCurrent()) return;
    Engine::Current().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (!Engine::HasCurrent() || routines_.empty()) return;
    std::vector<RoutineHandle> copy;
    // The handles move to a local list, so the loop stays valid if routines_ changes during Stop.
    copy.swap(routines_);
    for (RoutineHandle h : copy) Engine::Current().routines().Stop(h);
    // The list keeps its room: starting the next routine allocates nothing.
    copy.clear();
    // If a routine was started meanwhile, its handle is in routines_ and must not be swapped away.
    if (routines_.empty()) routines_.swap(copy);
}

void Component::EnabledFlagChanged() {
    // Before Awake or on an inactive object only the flag is kept; no hook runs here.
    if (!owner_ || !awoken_ || !owner_->activeInHierarchy() || IsPendingDestroy()) return;
    const bool want = enabledSelf();
    if (want && !enabledCalled_) {
        // Set before the hook, so an OnEnable that disables its own component gets the matching
        // OnDisable.
        enabledCalled_ = true;
        Engine::Current().OnComponentEnabled(this);
        OnEnable();
    } else if (!want && enabledCalled_) {
        enabledCalled_ = false;
        Engine::Current().OnComponentDisabled(this);
        OnDisable();
    }
}

void Component::PauseUpdates(bool paused) {
    if (updatesPaused_ == paused) return;
    updatesPaused_ = paused;
    // A component in no list needs no change now: OnComponentEnabled reads updatesPaused_ when it
    // is enabled later.
    if (enabledCalled_ && Engine::HasCurrent()) Engine::Current().OnComponentPauseChanged(this);
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    EnabledFlagChanged();
}

} // namespace engine

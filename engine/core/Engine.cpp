/*
 * Runs the engine's main loop and owns its modules, scenes and the lists of components to update.
 * Each Frame goes through input, time, fixed physics steps, Update, routines, LateUpdate and
 * rendering, then frees what was destroyed and last loads a requested scene. Components sit in the
 * lists by slot index; during a frame entries are cleared or appended but not moved, so hooks may
 * enable, disable or destroy components while a list is being walked. Compact closes the gaps once
 * the dispatch loops are done. Destroy only marks and queues, while DestroyComponentNow and
 * DestroyObjectNow run the hooks and remove the target.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScratchPool.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine() {
    assert(!g_current && "only one engine runs at a time");
    g_current = this;
    ++moduleEpoch_;
    activeScene_ = std::make_unique<Scene>("Untitled", -1);
    persistentScene_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    for (auto& l : lists_) l.reserve(1024);
    pendingStart_.reserve(1024);
    destroyQueue_.reserve(64);
}

Engine::~Engine() {
    // g_current stays set until the last line, so hooks and module destructors can still reach the
    // engine through Current().
    tearingDown_ = true;
    // Objects first (their OnDestroy may still talk to modules), then routines, then modules.
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        while (!scene->roots().empty()) DestroyObjectNow(scene->roots().back().get());
    }
    // Handles what the OnDestroy hooks above queued with Destroy, while the scenes and modules
    // still exist.
    ProcessDestroyQueue();
    activeScene_.reset();
    persistentScene_.reset();
    ++moduleEpoch_;
    modules_.clear();
    pendingModules_.clear();
    ++moduleEpoch_;
    g_current = nullptr;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::AddModule(std::unique_ptr<EngineModule> module) {
    pendingModules_.push_back(std::move(module));
    ++moduleEpoch_;
    // Inside a module hook the new module waits in pendingModules_, since sorting modules_ now
    // could make the running loop skip a module or call one twice.
    if (moduleLoopDepth_ == 0) MergePendingModules();
}

void Engine::MergePendingModules() {
    if (pendingModules_.empty()) return;
    for (auto& m : pendingModules_) modules_.push_back(std::move(m));
    pendingModules_.clear();
    // Stable, so modules of equal order run in the order they were added.
    std::stable_sort(modules_.begin(), modules_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
    ++moduleEpoch_;
}

// Runs one hook on every module; the list does not change under the loop.
template <typename F> void Engine::ForEachModule(F&& hook) {
    // Hooks can lead to nested loops. The depth makes only the outermost one merge waiting
    // modules, when no index into modules_ is in use.
    ++moduleLoopDepth_;
    for (std::size_t i = 0; i < modules_.size(); ++i) hook(*modules_[i]);
    --moduleLoopDepth_;
    if (moduleLoopDepth_ == 0) MergePendingModules();
}

void Engine::RunFrames(int n, double realDeltaSeconds) {
    for (int i = 0; i < n && !quitRequested_; ++i) Frame(realDeltaSeconds);
}

void Engine::Frame(double realDeltaSeconds) {
    ++time_.frameCount;

    // 1. Input.
    ForEachModule([](EngineModule& m) { m.OnBeginFrame(); });

    // 2. Time.
    double real = std::isfinite(realDeltaSeconds) ? realDeltaSeconds : 0.0;
    // A negative delta becomes 0 and a long hitch is cut to maximumDeltaTime. The cut value also
    // feeds unscaledTime, which can therefore fall behind the wall clock.
    real = std::clamp(real, 0.0, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = real;
    time_.unscaledTime += real;
    time_.deltaTime = real * time_.timeScale;
    time_.time += time_.deltaTime;
    // The routines' clock is set before any of this frame's Resume calls, so waits are measured
    // against the new time.
    routines_.SetClock(time_.time, time_.unscaledTime);

    // 3. Physics steps of fixed length from the accumulator.
    RunStarts();
    // Carries the remainder between frames: with a fixed step of 0.02 and a delta of 0.05 from
    // empty, two steps run and 0.01 is left for the next frame.
    time_.accumulator += time_.deltaTime;
    int steps = 0;
    const double epsilon = 1e-9;
    // The epsilon lets a step run when rounding leaves the accumulator a hair short of
    // fixedDeltaTime. The subtraction can then end just below zero, which is reset to 0 after the
    // loop.
    while (time_.accumulator + epsilon >= time_.fixedDeltaTime && steps < time_.maxStepsPerFrame) {
        time_.inFixedStep = true;
        time_.fixedTime += time_.fixedDeltaTime;
        ForEachModule([](EngineModule& m) { m.OnBeforeFixedUpdate(); });
        Dispatch(kFixed);
        routines_.ResumeFixedStep();
        const float step = static_cast<float>(time_.fixedDeltaTime);
        ForEachModule([step](EngineModule& m) { m.OnPhysicsStep(step); });
        time_.inFixedStep = false;
        time_.accumulator -= time_.fixedDeltaTime;
        ++steps;
        ++physicsSteps_;
    }
    if (steps == time_.maxStepsPerFrame && time_.accumulator >= time_.fixedDeltaTime) {
        // Keeps only the part below one step. With a step of 0.02, a limit of 5 and 0.25
        // accumulated, five steps leave 0.15 and the remainder kept is 0.01; the other 0.14 is
        // never simulated.
        time_.accumulator = std::fmod(time_.accumulator, time_.fixedDeltaTime);  // drop the backlog
    }
    if (time_.accumulator < 0) time_.accumulator = 0;
    ForEachModule([](EngineModule& m) { m.OnAfterPhysicsSteps(); });

    // 4. Start, Update, routines, LateUpdate.
    RunStarts();
    Dispatch(kUpdate);
    routines_.ResumeFrame();
    Dispatch(kLate);
    ForEachModule([](EngineModule& m) { m.OnAfterLateUpdate(); });

    // 5. Rendering and UI, then routines waiting for the end of the frame.
    ForEachModule([](EngineModule& m) { m.OnRender(); });
    routines_.ResumeEndOfFrame();

    // 6. Deferred destruction, then a requested scene load.
    CollectDueDelayed();
    ProcessDestroyQueue();
    // Slots may move here because no dispatch loop is running; doing it inside one would shift
    // entries under its index.
    Compact();
    ForEachModule([](EngineModule& m) { m.OnEndOfFrame(); });
    if (sceneLoadPending_) PerformSceneLoad();
}

// Puts the component in all three update lists, whichever hooks it overrides. The base hooks set a
// skip flag when called, and DispatchList then drops the component from that list, so an unused
// hook costs one call per enabling.
void Engine::OnComponentEnabled(Component* c) {
    c->enabledFrame_ = static_cast<int>(time_.frameCount);
    for (int k = 0; k < 3; ++k) {
        assert(c->listSlot_[k] < 0);
        c->listSlot_[k] = static_cast<int>(lists_[k].size());
        lists_[k].push_back(c->updatesPaused_ ? PausedEntry(c) : c);
    }
    c->skipFixedUpdate_ = c->skipUpdate_ = c->skipLateUpdate_ = false;
    // started_ is not reset on disabling, so enabling the component again does not run Start
    // twice.
    if (!c->started_) {
        c->startSlot_ = static_cast<int>(pendingStart_.size());
        pendingStart_.push_back(c);
    }
}

// Clears the entries instead of erasing them: erasing would shift later components, making their
// stored slots wrong and upsetting a loop in progress.
void Engine::OnComponentDisabled(Component* c) {
    for (int k = 0; k < 3; ++k) {
        if (c->listSlot_[k] >= 0) {
            lists_[k][c->listSlot_[k]] = nullptr;
            c->listSlot_[k] = -1;
            listsDirty_ = true;
        }
    }
    if (c->startSlot_ >= 0) {
        pendingStart_[c->startSlot_] = nullptr;
        c->startSlot_ = -1;
        listsDirty_ = true;
    }
}

void Engine::OnComponentPauseChanged(Component* c) {
    // The entry is swapped in place, so a paused component keeps its position in the update order.
    // A slot of -1 means it is not in that list.
    for (int k = 0; k < 3; ++k)
        if (c->listSlot_[k] >= 0) lists_[k][c->listSlot_[k]] = c->updatesPaused_ ? PausedEntry(c) : c;
}

int Engine::enabledComponentCount() const {
    int n = 0;
    for (Component* c : lists_[kUpdate]) n += c != nullptr;
    return n;
}

void Engine::RunStarts() {
    // Components enabled during this frame start in the next one.
    const int frame = static_cast<int>(time_.frameCount);
    // The count is fixed beforehand; components that a Start hook enables are appended beyond it
    // and are not visited in this pass.
    const std::size_t n = pendingStart_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i];
        // A component enabled in frame 7 is passed over until frame 8.
        if (!c || c->enabledFrame_ >= frame) continue;
        // The slot is released and started_ set before the call, since Start may disable or
        // destroy its own component. For the same reason `c` is not touched afterwards.
        pendingStart_[i] = nullptr;
        c->startSlot_ = -1;
        listsDirty_ = true;
        c->started_ = true;
        c->Start();
    }
}

// Calls one per-frame hook on every enabled, started component. The list may grow under the loop
// (new components wait for the next round) and entries may be cleared by the hooks.
template <Engine::List k> void Engine::DispatchList() {
    // Entries are read by index through the vector on each pass, because a hook that enables a
    // component may make the list reallocate.
    auto& list = lists_[k];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || IsPausedEntry(c) || !c->started_) continue;
        bool skip;
        if constexpr (k == kFixed) {
            c->FixedUpdate();
            // If the hook paused its component, the entry no longer equals `c` and stays in the
            // list, so the place is kept for resuming.
            skip = list[i] == c && c->skipFixedUpdate_;
        } else if constexpr (k == kUpdate) {
            c->Update();
            skip = list[i] == c && c->skipUpdate_;
        } else {
            c->LateUpdate();
            skip = list[i] == c && c->skipLateUpdate_;
        }
        // A hook that destroyed its own component cleared its slot: the slot is tested before `c`.
        if (skip) {
            list[i] = nullptr;
            c->listSlot_[k] = -1;
            listsDirty_ = true;
        }
    }
}

void Engine::Dispatch(List k) {
    switch (k) {
    case kFixed: DispatchList<kFixed>(); break;
    case kUpdate: DispatchList<kUpdate>(); break;
    case kLate: DispatchList<kLate>(); break;
    }
}

// Closes the gaps in order and rewrites the stored slots: [A, null, B] becomes [A, B] and B's slot
// goes from 2 to 1. Paused entries are kept, and EntryTarget finds the component behind them.
void Engine::Compact() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    for (int k = 0; k < 3; ++k) {
        auto& list = lists_[k];
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.size(); ++r) {
            if (Component* e = list[r]) {
                EntryTarget(e)->listSlot_[k] = static_cast<int>(w);
                list[w++] = e;
            }
        }
        list.resize(w);
    }
    std::size_t w = 0;
    for (std::size_t r = 0; r < pendingStart_.size(); ++r) {
        if (Component* c = pendingStart_[r]) {
            c->startSlot_ = static_cast<int>(w);
            pendingStart_[w++] = c;
        }
    }
    pendingStart_.resize(w);
}

void Engine::Destroy(Object* target, double delaySeconds) {
    if (!target) return;
    if (delaySeconds > 0) {
        // Due in scaled time, so a timeScale of 0 holds the countdown. The target is not marked as
        // pending until the delay is over.
        delayed_.push_back({Ref<Object>(target), time_.time + delaySeconds});
        return;
    }
    // A second Destroy of the same target is ignored, so it is queued once.
    if (target->pendingDestroy_) return;
    if (auto* t = dynamic_cast<Transform*>(target)) {
        Log::Error("Destroying the transform of \"", t->gameObject()->name, "\" is not allowed; destroy the object");
        return;
    }
    // Marked at once though freed later: StartRoutine and EnabledFlagChanged already refuse a
    // marked component.
    target->pendingDestroy_ = true;
    if (auto* o = dynamic_cast<SceneObject*>(target)) SceneObject::TreeChanged(o);
    else if (auto* c = dynamic_cast<Component*>(target)) SceneObject::TreeChanged(c->gameObject());
    else SceneObject::TreeChanged();
    destroyQueue_.push_back(Ref<Object>(target));
}

// Moves due targets to the destroy queue and packs the rest to the front in their order. Targets
// that died in the meantime are dropped. It runs before ProcessDestroyQueue, so due targets go in
// the same frame.
void Engine::CollectDueDelayed() {
    if (delayed_.empty()) return;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < delayed_.size(); ++i) {
        if (!delayed_[i].target) continue;
        if (time_.time + 1e-6 >= delayed_[i].due) Destroy(delayed_[i].target.get(), 0);
        else delayed_[keep++] = delayed_[i];
    }
    delayed_.resize(keep);
}

// Runs the hooks and removes the target before returning, without the queue. An entry already
// queued for it is a weak handle, which ProcessDestroyQueue skips once the target is gone.
void Engine::DestroyImmediate(Object* target) {
    if (!target) return;
    if (auto* o = dynamic_cast<SceneObject*>(target)) DestroyObjectNow(o);
    else if (auto* c = dynamic_cast<Component*>(target)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroying a transform is not allowed; destroy the object");
            return;
        }
        DestroyComponentNow(c);
    }
}

void Engine::ProcessDestroyQueue() {
    // OnDestroy may destroy more; keep going until the queue is empty.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        // Looked up by index each time, as hooks may append to the queue. The handle is null if an
        // earlier entry took this target with it, such as a child freed with its parent.
        Object* target = destroyQueue_[i].get();
        if (!target) continue;
        if (auto* o = dynamic_cast<SceneObject*>(target)) DestroyObjectNow(o);
        else if (auto* c = dynamic_cast<Component*>(target)) DestroyComponentNow(c);
    }
    destroyQueue_.clear();
}

void Engine::DestroyComponentNow(Component* c) {
    // Hooks may destroy the component (or its object) themselves: re-check it after each one.
    Ref<Component> guard(c);
    c->pendingDestroy_ = true;
    SceneObject::TreeChanged(c->gameObject());
    if (c->enabledCalled_) {
        // Cleared before the hook, so a nested destroy from inside OnDisable does not call it
        // again; awoken_ below guards OnDestroy in the same way.
        c->enabledCalled_ = false;
        OnComponentDisabled(c);
        c->OnDisable();
        if (!guard) return;
    }
    c->StopAllRoutines();
    if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
        if (!guard) return;
    }
    c->StopAllRoutines();
    // Read before the erase, after which `c` must not be used.
    SceneObject* owner = c->gameObject();
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
    SceneObject::TreeChanged(owner);
}

void Engine::DestroyObjectNow(SceneObject* o) {
    // Mark the whole tree, run OnDisable and OnDestroy in hierarchy order, then free it. Every
    // component is held by a weak handle across the hooks, which may destroy any of them at once;
    // what a hook adds to the tree gets its OnDisable and OnDestroy in a later round.
    Ref<SceneObject> guard(o);
    // Kept lists, one pair per nesting level (never freed: the engine may be torn down at exit).
    static auto* componentLists = new ScratchPool<Ref<Component>>();
    static auto* objectLists = new ScratchPool<SceneObject*>();
    const auto componentLease = componentLists->Borrow();
    const auto objectLease = objectLists->Borrow();
    std::vector<Ref<Component>>& components = *componentLease;
    std::vector<SceneObject*>& stack = *objectLease;
    auto snapshot = [&] {  // the tree as it stands now, marked, its components in hierarchy order
        components.clear();
        // If a hook has already freed the object, the snapshot stays empty and the rounds come to
        // an end.
        if (guard) stack.push_back(o);
        while (!stack.empty()) {
            SceneObject* n = stack.back();
            stack.pop_back();
            n->pendingDestroy_ = true;
            SceneObject::TreeChanged(n);
            for (const auto& c : n->components_) components.emplace_back(c.get());
            // Pushed in reverse, so the first child is popped first and its whole subtree comes
            // before the second child.
            for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
        }
    };
    // Repeats until a round calls no hook. A plain tree with hooks takes two rounds: the first
    // runs them, the second finds the flags cleared. Within a round the OnDisable pass over the
    // tree comes before the OnDestroy pass.
    for (bool again = true; again;) {
        again = false;
        snapshot();
        for (const Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            c->pendingDestroy_ = true;
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                OnComponentDisabled(c);
                c->OnDisable();
                again = true;
            }
            if (Component* still = ref.get()) still->StopAllRoutines();
        }
        snapshot();
        for (const Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
                again = true;
            }
            if (Component* still = ref.get()) still->StopAllRoutines();
        }
    }
    if (!guard) return;  // already freed by a nested destroy
    std::unique_ptr<SceneObject> owned;
    SceneObject* const parent = o->parent_;
    if (parent) {
        auto& list = parent->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == o; });
        if (it != list.end()) {
            // Ownership is taken out before the erase, so the tree is freed only when the function
            // returns, after the parent's list and TreeChanged are up to date.
            owned = std::move(*it);
            list.erase(it);
        }
    } else if (o->scene_) {
        owned = o->scene_->TakeRoot(o);
    }
    SceneObject::TreeChanged(parent);
    // `owned` frees the tree here; objects not held by a scene (prototypes) are freed by their owner.
}

void Engine::RequestSceneLoad(const std::string& name, int buildIndex) {
    // Only records the request, so calling code goes on in the old scene until the end of the
    // frame. A later request in the same frame replaces this one.
    sceneLoadPending_ = true;
    pendingSceneName_ = name;
    pendingSceneIndex_ = buildIndex;
}

void Engine::PerformSceneLoad() {
    if (!sceneLoadPending_) return;
    // Cleared first, so a request made by a hook during the load stays pending for the end of the
    // next frame.
    sceneLoadPending_ = false;
    ForEachModule([this](EngineModule& m) { m.OnSceneUnloading(*activeScene_); });
    while (!activeScene_->roots().empty()) DestroyObjectNow(activeScene_->roots().back().get());
    // Empties the queue and the gaps left by the old scene before the new one is filled. Objects
    // in persistentScene_ are not unloaded.
    ProcessDestroyQueue();
    Compact();
    activeScene_ = std::make_unique<Scene>(pendingSceneName_, pendingSceneIndex_);
    // The scene is populated before anyone is told: modules hear of it first, then the listeners
    // of sceneLoaded.
    SceneManager::Populate(*activeScene_);
    ForEachModule([this](EngineModule& m) { m.OnSceneLoaded(*activeScene_); });
    SceneManager::sceneLoaded.Invoke(*activeScene_);
}

} // namespace engine

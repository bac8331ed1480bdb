/*
 * Runs coroutines in numbered slots and resumes each when its wait is over. Start puts a routine
 * in a slot and runs it up to its first wait; a wait calls ParkRoutine, which queues an entry for
 * the slot, and the functions for fixed steps, frames and frame ends later work through the
 * queues. Stopping a routine leaves its entries queued: slot generation and wait ticket tell stale
 * ones apart. Nested routines share the slot of their root, whose current handle is the innermost
 * one. The second half holds the coroutine hooks and the pool for their frames.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// The scheduler whose routine runs right now (routines only run when a scheduler resumes them),
// so a routine that waits finds its scheduler without asking the engine.
thread_local RoutineScheduler* t_resuming = nullptr;

// Falls back to the current engine's scheduler, and is null when neither exists.
RoutineScheduler* Running() { return t_resuming ? t_resuming : RoutineScheduler::Current(); }
} // namespace

RoutineScheduler::RoutineScheduler() {
    fixedQueue_.reserve(64);
    frameQueue_.reserve(64);
    timedQueue_.reserve(64);
    endQueue_.reserve(64);
    scratch_.reserve(64);
    dueScratch_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
    for (Slot& s : slots_)
        if (s.alive && s.root) s.root.destroy();
}

RoutineScheduler* RoutineScheduler::Current() {
    return Engine::HasCurrent() ? &Engine::Current().routines() : nullptr;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    int index;
    if (!free_.empty()) {
        // A reused slot keeps its generation, which Finish raised, so handles of the former
        // routine no longer match.
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<int>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.root = routine.Release();
    s.root.promise().slot = index;
    s.current = s.root;
    s.owner = owner;
    s.kind = WaitKind::Running;
    s.alive = true;
    s.stopRequested = false;
    ++active_;
    RoutineHandle handle{index, s.generation};
    // Listed before the first run, because the routine may end in that run and Finish then takes
    // the handle off again.
    if (owner) owner->routines_.push_back(handle);
    Resume(index);
    return handle;
}

void RoutineScheduler::Resume(int slot) {
    slots_[slot].kind = WaitKind::Running;
    std::coroutine_handle<> h = slots_[slot].current;
    // A routine may start another, which resumes inside this call, so the former scheduler is put
    // back afterwards.
    RoutineScheduler* const outer = t_resuming;
    t_resuming = this;
    h.resume();
    t_resuming = outer;
    // `slots_` may have grown while the routine ran; index again.
    Slot& s = slots_[slot];
    // A stop asked for during the run takes effect here, once the coroutine is suspended.
    if (s.root.done() || s.stopRequested) Finish(slot);
}

void RoutineScheduler::Finish(int slot) {
    Slot& s = slots_[slot];
    if (!s.alive) return;
    RoutineHandle handle{slot, s.generation};
    Routine::Handle root = s.root;
    Component* owner = s.owner.get();
    s.alive = false;
    s.root = nullptr;
    s.current = nullptr;
    s.owner.Reset();
    s.predicate = nullptr;
    // Makes the handles and queue entries of this run stale.
    ++s.generation;
    --active_;
    free_.push_back(slot);
    if (owner) {
        auto& list = owner->routines_;
        list.erase(std::remove(list.begin(), list.end(), handle), list.end());
    }
    // Destroyed last, as destructors of the frame's locals may call the scheduler and must find
    // the slot already free. Nested routines held in the frame go with it.
    root.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Slot& s = slots_[handle.slot];
    // Destroying a coroutine that is not suspended is undefined, so a running one is just marked.
    if (s.kind == WaitKind::Running) {
        s.stopRequested = true;  // destroyed when it next yields
        return;
    }
    Finish(handle.slot);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return handle.slot >= 0 && handle.slot < static_cast<int>(slots_.size()) && slots_[handle.slot].alive &&
           slots_[handle.slot].generation == handle.generation;
}

void RoutineScheduler::SetCurrent(int slot, std::coroutine_handle<> current) {
    assert(slot >= 0 && slot < static_cast<int>(slots_.size()));
    slots_[slot].current = current;
}

void RoutineScheduler::Park(int slot, std::coroutine_handle<> current, WaitKind kind, double seconds,
                            std::function<bool()> predicate) {
    assert(slot >= 0 && slot < static_cast<int>(slots_.size()) && "routine not started through StartRoutine");
    Slot& s = slots_[slot];
    s.current = current;
    s.kind = kind;
    // The second test clears a predicate left by an earlier wait, whose captures would otherwise
    // live on.
    if (predicate || s.predicate) s.predicate = std::move(predicate);
    // The new ticket makes any older entry of this slot stale.
    Entry e{slot, s.generation, ++s.ticket};
    switch (kind) {
    case WaitKind::FixedStep: fixedQueue_.push_back(e); break;
    case WaitKind::NextFixedStep:
        s.stepAt = Time::fixedTime();
        fixedQueue_.push_back(e);
        break;
    case WaitKind::Frame: frameQueue_.push_back(e); break;
    case WaitKind::EndOfFrame: endQueue_.push_back(e); break;
    case WaitKind::GameSeconds:
        // At game time 10 a wait of 1.5 ends in the first ResumeFrame at 11.5 or later.
        s.wakeAt = gameTime_ + seconds;
        timedQueue_.push_back(e);
        break;
    case WaitKind::RealSeconds:
        s.wakeAt = realTime_ + seconds;
        timedQueue_.push_back(e);
        break;
    case WaitKind::Until: timedQueue_.push_back(e); break;
    case WaitKind::Running: assert(false); break;
    }
}

bool RoutineScheduler::RestartWait(RoutineHandle handle) {
    if (!IsRunning(handle)) return false;
    Slot& s = slots_[handle.slot];
    if (s.kind != WaitKind::NextFixedStep) return false;
    // Only where starting the routine anew would be allowed (see Component::StartRoutine).
    const Component* owner = s.owner.get();
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy() || owner->IsPendingDestroy())
        return false;
    if (owner->routines_.size() != 1 || !(owner->routines_.front() == handle)) return false;
    s.stepAt = Time::fixedTime();
    // The old entry stays queued but goes stale with the new ticket, and the routine moves to the
    // back as if started anew.
    fixedQueue_.push_back({handle.slot, s.generation, ++s.ticket});
    return true;
}

bool RoutineScheduler::Stale(const Entry& e, WaitKind kind) const {
    const Slot& s = slots_[e.slot];
    return !s.alive || s.generation != e.generation || s.ticket != e.ticket || (kind != WaitKind::Running && s.kind != kind);
}

void RoutineScheduler::RunQueue(std::vector<Entry>& queue, WaitKind kind) {
    // Swap out the queue so routines that wait again land in the next round.
    scratch_.clear();
    std::swap(scratch_, queue);
    for (const Entry& e : scratch_) {
        if (Stale(e, kind)) continue;
        Resume(e.slot);
    }
    scratch_.clear();
}

void RoutineScheduler::ResumeFixedStep() {
    // As RunQueue; a wait for a later step begun in this one keeps its place for the next round.
    const float now = Time::fixedTime();
    scratch_.clear();
    std::swap(scratch_, fixedQueue_);
    for (const Entry& e : scratch_) {
        const Slot& s = slots_[e.slot];
        if (!s.alive || s.generation != e.generation || s.ticket != e.ticket) continue;
        if (s.kind == WaitKind::NextFixedStep) {
            // The wait began in this same step; the entry goes back unchanged, so its ticket stays
            // valid.
            if (s.stepAt == now) {
                fixedQueue_.push_back(e);
                continue;
            }
        } else if (s.kind != WaitKind::FixedStep) {
            continue;
        }
        Resume(e.slot);
    }
    scratch_.clear();
}

void RoutineScheduler::ResumeFrame() {
    const double gameTime = gameTime_, realTime = realTime_;
    RunQueue(frameQueue_, WaitKind::Frame);

    // Timed and conditional waits: resume those that are due, keep the others in order.
    std::vector<Entry>& due = dueScratch_;
    // Due entries are collected first and resumed after the queue is compacted, because a resumed
    // routine may wait again and append to it.
    due.clear();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < timedQueue_.size(); ++i) {
        const Entry e = timedQueue_[i];
        const Slot& s = slots_[e.slot];
        if (!s.alive || s.generation != e.generation) continue;
        bool ready = false;
        if (s.kind == WaitKind::GameSeconds) ready = gameTime >= s.wakeAt;
        else if (s.kind == WaitKind::RealSeconds) ready = realTime >= s.wakeAt;
        else if (s.kind == WaitKind::Until) ready = s.predicate && s.predicate();
        else continue;
        if (ready) due.push_back(e);
        else timedQueue_[keep++] = e;
    }
    // With A and C waiting and B due, the queue is now A, C and due holds B.
    timedQueue_.resize(keep);
    for (const Entry& e : due) {
        // A routine resumed earlier in this loop may have stopped this one.
        if (Stale(e, slots_[e.slot].kind)) continue;
        Resume(e.slot);
    }
}

void RoutineScheduler::ResumeEndOfFrame() { RunQueue(endQueue_, WaitKind::EndOfFrame); }

// --- Routine ---

namespace {
// Free coroutine frames by size class (multiples of 64 bytes up to 4 KB); larger ones go to the
// heap as usual. Frames are only ever used on the thread that runs the engine.
constexpr std::size_t kFrameGrain = 64;
// Class 63, with frames up to 4032 bytes, is the largest kept in the lists.
constexpr std::size_t kFrameClasses = 64;
struct FreeFrame {
    FreeFrame* next;
};
thread_local FreeFrame* t_freeFrames[kFrameClasses] = {};

// Rounds up: 64 bytes is class 1, 65 is class 2, which takes 128 bytes.
std::size_t FrameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = FrameClass(size);
    if (c >= kFrameClasses) return ::operator new(size);
    if (FreeFrame* f = t_freeFrames[c]) {
        t_freeFrames[c] = f->next;
        return f;
    }
    // Allocates the full class size, so the block fits any later frame of its class.
    return ::operator new(c * kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = FrameClass(size);
    if (c >= kFrameClasses) {
        ::operator delete(frame, size);
        return;
    }
    // A free frame's own first bytes hold the link, so the lists need no extra memory.
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = t_freeFrames[c];
    t_freeFrames[c] = f;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    // The child takes the parent's slot, so its waits park the whole chain, and the continuation
    // leads back when it ends.
    child.slot = parent.promise().slot;
    child.continuation = parent;
    if (RoutineScheduler* s = Running()) s->SetCurrent(child.slot, handle_);
    // Returning the handle starts the child directly, without going back through Resume.
    return handle_;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (RoutineScheduler* s = Running()) s->SetCurrent(p.slot, p.continuation);
        return p.continuation;
    }
    // A root routine has nothing to go on with: control returns to Resume, which sees it done and
    // finishes the slot.
    return std::noop_coroutine();
}

namespace detail {
void ParkRoutine(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> predicate) {
    RoutineScheduler* s = Running();
    assert(s && "routines need a running engine");
    s->Park(h.promise().slot, h, kind, seconds, std::move(predicate));
}
} // namespace detail

} // namespace engine

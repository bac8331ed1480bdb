#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;

// Runs the routines of one engine: parks them by what they wait for and resumes them at their
// place in the frame. Queues keep start order, so runs are deterministic.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    // Registers the routine with its owner, then runs it to its first wait (it may stop itself,
    // its owner's routines or destroy its owner on that first run).
    RoutineHandle Start(Component* owner, Routine routine);
    // Stops one routine; a routine that is running right now stops at its next wait.
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    // When the routine is its owner's only one and waits for a later physics step, its wait
    // begins again now, at the end of the fixed-step queue (where a routine started now that
    // waited at once would be); false, with nothing done, otherwise.
    bool RestartWait(RoutineHandle handle);

    void Park(int slot, std::coroutine_handle<> current, WaitKind kind, double seconds, std::function<bool()> predicate);
    void SetCurrent(int slot, std::coroutine_handle<> current);

    // The clocks that timed waits count against (seconds of game and real time).
    void SetClock(double gameTime, double realTime) {
        gameTime_ = gameTime;
        realTime_ = realTime;
    }

    // Resume points of the frame.
    void ResumeFixedStep();
    void ResumeFrame();
    void ResumeEndOfFrame();

    int ActiveCount() const { return active_; }

    static RoutineScheduler* Current();

private:
    struct Slot {
        Routine::Handle root;
        std::coroutine_handle<> current;
        Ref<Component> owner;  // cleared when the owner is destroyed while the routine runs
        std::uint32_t generation = 1;
        WaitKind kind = WaitKind::Running;
        double wakeAt = 0;
        float stepAt = 0;          // fixed time the wait for a later step began at
        std::uint32_t ticket = 0;  // counts the routine's waits: only the newest queue entry holds
        std::function<bool()> predicate;
        bool alive = false;
        bool stopRequested = false;
    };
    struct Entry {
        int slot;
        std::uint32_t generation;
        std::uint32_t ticket;
    };

    void Resume(int slot);
    void Finish(int slot);
    void RunQueue(std::vector<Entry>& queue, WaitKind kind);
    bool Stale(const Entry& e, WaitKind kind) const;

    std::vector<Slot> slots_;
    std::vector<int> free_;
    std::vector<Entry> fixedQueue_, frameQueue_, timedQueue_, endQueue_, scratch_, dueScratch_;
    double gameTime_ = 0, realTime_ = 0;
    int active_ = 0;
};

} // namespace engine

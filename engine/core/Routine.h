#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

// Identifies a started routine; stays safe to use after the routine ended.
struct RoutineHandle {
    int slot = -1;
    std::uint32_t generation = 0;
    bool valid() const { return slot >= 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

// A resumable timed sequence owned by a component (a C++20 coroutine). Write it as a member
// function returning Routine that co_awaits the waits below, and start it with StartRoutine.
// Awaiting another Routine runs it to its end before going on.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        int slot = -1;                         // scheduler slot the routine runs in
        std::coroutine_handle<> continuation;  // the awaiting routine, for nested ones
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames come from per-size free lists: starting a routine in a running game allocates
        // nothing once a frame of that size has been used before.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    // Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

    // Awaiting a routine runs it nested inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

enum class WaitKind { Running, Frame, FixedStep, NextFixedStep, EndOfFrame, GameSeconds, RealSeconds, Until };

namespace detail {
// Parks the routine of the given coroutine until the wait is over.
void ParkRoutine(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> predicate);
} // namespace detail

// Waits the given seconds of game time (frozen while timeScale is 0).
struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ParkRoutine(h, WaitKind::GameSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};

// Waits the given seconds of real time (goes on while the game is paused).
struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ParkRoutine(h, WaitKind::RealSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};

// Waits until the next frame's update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ParkRoutine(h, WaitKind::Frame, 0, {}); }
    void await_resume() const noexcept {}
};

// Waits for the next physics step (resumes after that step's FixedUpdate).
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ParkRoutine(h, WaitKind::FixedStep, 0, {}); }
    void await_resume() const noexcept {}
};

// Waits for a later physics step than the present one (resumes after that step's FixedUpdate);
// begun inside a step, it does not end in that same step.
struct WaitForNextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ParkRoutine(h, WaitKind::NextFixedStep, 0, {}); }
    void await_resume() const noexcept {}
};

// Waits until this frame has been rendered.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::ParkRoutine(h, WaitKind::EndOfFrame, 0, {}); }
    void await_resume() const noexcept {}
};

// Waits until the predicate holds (checked once a frame, with the frame's updates).
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) { detail::ParkRoutine(h, WaitKind::Until, 0, std::move(predicate)); }
    void await_resume() const noexcept {}
};

} // namespace engine

/*
 * Turns frame time into a position on a timeline and hands the eased fraction to a driver, which
 * writes the value. Advance spends the delay, has the start value captured once through
 * EnsureStarted, moves position_ and calls ApplyAt. The control methods change the same position
 * and flags. Callbacks are copied before they run, so a callback can replace itself on the tween
 * without destroying the function being executed.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine {

Tween::Tween(std::unique_ptr<TweenDriver> driver, float duration)
    : driver_(std::move(driver)), duration_(std::isfinite(duration) && duration > 0 ? duration : 0) {
    assert(driver_);
}

Tween::~Tween() = default;

Tween& Tween::SetEase(Ease e) {
    ease_ = e;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    // Once the start value is captured, a new delay counts only from the next Restart or Rewind.
    if (!started_) delayLeft_ = delay_;
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    realTime_ = ignoreTimeScale;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Zero loops becomes 1, and any negative count becomes -1, which Finite() reads as endless.
    loops_ = loops < 0 ? -1 : std::max(loops, 1);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    relative_ = relative;
    return *this;
}

Tween& Tween::From() {
    from_ = true;
    // Captures now and not after the delay, so the given value already shows during the wait.
    // EnsureStarted then does nothing, so a later SetRelative has no effect on the capture.
    driver_->Capture(relative_, true);
    started_ = true;
    ApplyAt(0);
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    id_ = std::move(id);
    return *this;
}

Tween& Tween::SetLink(SceneObject* object) {
    link_ = object;
    hasLink_ = object != nullptr;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
}

Tween& Tween::OnRewind(std::function<void()> fn) {
    onRewind_ = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return *this;
}

void Tween::Play() {
    if (killed_) return;
    // Resumes only when there is way left to go in the present direction.
    if (backwards_ ? position_ > 0 : !completed_) playing_ = true;
}

void Tween::Pause() { playing_ = false; }

void Tween::PlayForward() {
    if (killed_) return;
    backwards_ = false;
    if (!completed_) playing_ = true;
}

void Tween::PlayBackwards() {
    if (killed_) return;
    backwards_ = true;
    completed_ = false;
    playing_ = position_ > 0;
}

void Tween::Restart(bool includeDelay) {
    if (killed_) return;
    position_ = 0;
    backwards_ = false;
    completed_ = false;
    playing_ = true;
    delayLeft_ = includeDelay ? delay_ : 0;
    // Before the first capture there is no start value to put back.
    if (started_) ApplyAt(0);
}

void Tween::Rewind() {
    if (killed_) return;
    position_ = 0;
    backwards_ = false;
    completed_ = false;
    playing_ = false;
    delayLeft_ = delay_;
    if (started_) ApplyAt(0);
    if (auto cb = onRewind_) cb();
}

void Tween::Complete() {
    if (killed_ || !Finite() || TargetGone()) return;
    // A tween completed during its delay has not captured its start value yet.
    EnsureStarted();
    position_ = FullDuration();
    delayLeft_ = 0;
    backwards_ = false;
    ApplyAt(position_);
    FinishForward();
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete) Complete();
    killed_ = true;
    playing_ = false;
}

// An empty link_ can mean never linked or object gone; hasLink_ tells them apart.
bool Tween::TargetGone() const { return (hasLink_ && !link_) || !driver_->TargetAlive(); }

void Tween::EnsureStarted() {
    if (started_) return;
    driver_->Capture(relative_, false);
    started_ = true;
}

void Tween::ApplyAt(float position) {
    float t = 1;
    if (duration_ > 0) {
        // With duration 2 and position 2.5, loop is 1 and local 0.5, so t is 0.25, or 0.75 when
        // Yoyo flips the odd loop.
        float loop = std::floor(position / duration_);
        float local = position - loop * duration_;
        // The exact end would otherwise count as the start of one more loop: duration 2, two
        // loops, position 4 gives loop 2, local 0. Here it becomes loop 1, local 2, so t is 1, or
        // 0 with Yoyo.
        if (Finite() && position >= FullDuration()) {
            loop = static_cast<float>(loops_ - 1);
            local = duration_;
        }
        t = local / duration_;
        if (loopType_ == LoopType::Yoyo && std::fmod(loop, 2.0f) == 1.0f) t = 1 - t;
    }
    driver_->Apply(EaseValue(ease_, t));
}

void Tween::FinishForward() {
    playing_ = false;
    // Set before the callback, so that a Restart inside it can clear the flag again.
    completed_ = true;
    if (auto cb = onComplete_) cb();
    // A completion callback that restarted the tween keeps it alive.
    if (autoKill_ && completed_) killed_ = true;
}

void Tween::Advance(float gameSeconds, float realSeconds) {
    if (killed_) return;
    // Checked before playing_, so a paused tween dies with its target too.
    if (TargetGone()) {
        killed_ = true;
        playing_ = false;
        return;
    }
    if (!playing_) return;
    float dt = realTime_ ? realSeconds : gameSeconds;
    // Also stops on NaN, which a plain dt <= 0 would let through.
    if (!(dt > 0)) return;
    if (!backwards_) {
        if (delayLeft_ > 0) {
            if (dt < delayLeft_) {
                delayLeft_ -= dt;
                return;
            }
            // The rest of the frame counts as play: with 0.1 s of delay left and a 0.25 s frame,
            // 0.15 s is played.
            dt -= delayLeft_;
            delayLeft_ = 0;
        }
        EnsureStarted();
        position_ += dt;
        if (Finite() && position_ >= FullDuration()) {
            position_ = FullDuration();
            ApplyAt(position_);
            if (auto cb = onUpdate_) cb();
            FinishForward();
            return;
        }
        // Endless loops keep an even number of loops off the clock so floats stay precise.
        if (!Finite() && duration_ > 0) position_ = std::fmod(position_, 2 * duration_);
    } else {
        // No capture is needed: playing backwards requires a position above 0, reached only after
        // EnsureStarted.
        position_ -= dt;
        if (position_ <= 0) {
            position_ = 0;
            ApplyAt(0);
            if (auto cb = onUpdate_) cb();
            // Stopped before onRewind_ runs, so a callback that restarts the tween keeps it
            // playing. Reaching the start does not kill it, even with autoKill_.
            playing_ = false;
            if (auto cb = onRewind_) cb();
            return;
        }
    }
    ApplyAt(position_);
    if (auto cb = onUpdate_) cb();
}

} // namespace engine

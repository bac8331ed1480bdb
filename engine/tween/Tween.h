#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenDriver.h"

namespace engine {

class SceneObject;

// One running animation of a value toward an end value over a duration, made by Tweener. It
// waits its delay, captures the start value, then eases the value each frame on game time
// (frozen while timeScale is 0) or on real time. A tween reached through Tweener's returned
// reference is best kept as Ref<Tween>: it reads empty once the tween is killed (an auto-killed
// tween dies when it completes; a linked tween dies with its object).
class Tween : public Object {
public:
    enum class LoopType { Restart, Yoyo };
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    Tween(std::unique_ptr<TweenDriver> driver, float duration);
    ~Tween() override;

    // --- Set-up (chainable; takes effect at once, also while running) ---
    Tween& SetEase(Ease e);
    // Seconds to wait before starting (and again at each Restart that includes the delay), >= 0.
    Tween& SetDelay(float seconds);
    // true: runs on real time (goes on while the game is paused); false (default): game time.
    Tween& SetUpdate(bool ignoreTimeScale);
    // Number of plays (1 = once, -1 = for ever); Yoyo plays every second loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The given value is added to the start value instead of replacing it (set before From).
    Tween& SetRelative(bool relative = true);
    // Runs from the given value to the present one; jumps to the given value at once.
    Tween& From();
    // When true (default) the tween is killed when it completes; keep false to restart it later.
    Tween& SetAutoKill(bool autoKill);
    Tween& SetId(std::string id);
    // Ties the tween to an object: it dies with it, and Tweener::Kill(object) stops it.
    Tween& SetLink(SceneObject* object);
    // Runs when the tween reaches its end playing forward (after its last loop).
    Tween& OnComplete(std::function<void()> fn);
    // Runs when the tween is back at its start: Rewind, or playing backwards to the start.
    Tween& OnRewind(std::function<void()> fn);
    // Runs after every frame's update of the value.
    Tween& OnUpdate(std::function<void()> fn);

    // --- Control ---
    void Play();   // resumes in the present direction
    void Pause();
    void PlayForward();
    void PlayBackwards();  // back toward the start from where it is (no delay)
    // Back to the start and playing forward; the start value captured first stays.
    void Restart(bool includeDelay = true);
    // Back to the start value and paused.
    void Rewind();
    // Jumps to the end (of the last loop) and completes; nothing for endless loops.
    void Complete();
    // Stops for good (no callbacks unless `complete`, which completes first).
    void Kill(bool complete = false);

    // --- State ---
    bool isActive() const { return !killed_; }
    bool isPlaying() const { return playing_ && !killed_; }
    bool isBackwards() const { return backwards_; }
    bool isComplete() const { return completed_; }
    bool ignoresTimeScale() const { return realTime_; }
    // Length of one loop in seconds (without the delay).
    float duration() const { return duration_; }
    float delay() const { return delay_; }
    // Seconds played from the start, over all loops.
    float elapsed() const { return position_; }
    int loops() const { return loops_; }
    const std::string& id() const { return id_; }
    SceneObject* link() const { return link_.get(); }
    bool IsLinkedTo(const SceneObject& o) const { return hasLink_ && link_.get() == &o; }

    // Moves the tween on by the frame's seconds (game or real, as it runs); called by the tween
    // module once per frame.
    void Advance(float gameSeconds, float realSeconds);

private:
    bool Finite() const { return loops_ > 0; }
    float FullDuration() const { return duration_ * static_cast<float>(loops_); }
    void EnsureStarted();
    void ApplyAt(float position);
    void FinishForward();
    bool TargetGone() const;

    std::unique_ptr<TweenDriver> driver_;
    float duration_;
    float delay_ = 0;
    float delayLeft_ = 0;
    float position_ = 0;
    Ease ease_ = kDefaultEase;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool realTime_ = false;
    bool relative_ = false;
    bool from_ = false;
    bool autoKill_ = true;
    bool playing_ = true;
    bool backwards_ = false;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool hasLink_ = false;
    Ref<SceneObject> link_;
    std::string id_;
    std::function<void()> onComplete_;
    std::function<void()> onRewind_;
    std::function<void()> onUpdate_;
};

} // namespace engine

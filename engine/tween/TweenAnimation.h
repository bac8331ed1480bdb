#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/PersistentEvent.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

// A tween set up in content: what to animate on `target` (this object when empty), to which
// value, how long, with which easing. It builds its tween when first played and keeps it
// (never auto-killed) so screens can restart it, play it backwards or rewind it at will.
class TweenAnimation : public Behaviour {
    ENGINE_COMPONENT(TweenAnimation, Behaviour)
public:
    enum class AnimationType { Move, LocalMove, Rotate, LocalRotate, Scale, Fade };

    Ref<SceneObject> target;
    AnimationType animationType = AnimationType::LocalMove;
    // End position (m), rotation (Euler degrees) or scale.
    Vector3 endValueV3;
    // End alpha of a fade, in [0, 1].
    float endValueFloat = 0;
    float duration = 1;      // seconds, one loop
    float delay = 0;         // seconds
    Ease easeType = Tween::kDefaultEase;
    int loops = 1;           // -1 = for ever
    Tween::LoopType loopType = Tween::LoopType::Restart;
    bool isRelative = false;
    bool isFrom = false;
    bool ignoreTimeScale = false;  // true: real time
    bool autoPlay = true;          // plays once before the first frame
    // When set, onComplete is raised each time the animation reaches its end playing forward.
    bool hasOnComplete = false;
    // Calls stored in content run first, then listeners added in code.
    PersistentEvent<> onComplete;

    // Plays from where it stands, building the tween first if needed.
    void Play();
    void PlayForward();
    // Back toward the start from where it stands (nothing if it never played).
    void PlayBackwards();
    // From the start, forward, with its delay.
    void Restart();
    // Back to the start value, paused.
    void Rewind();
    void Pause();
    // Jumps to the end and completes.
    void Complete();
    bool IsPlaying() const;
    // The built tween (empty until first played).
    Ref<Tween> tween() const { return tween_; }
    // What the animation moves: `target`, or this object.
    SceneObject* Target() const;

    void Start() override;
    void OnDestroy() override;

private:
    Tween* Ensure();
    Ref<Tween> tween_;
};

template <> struct EnumNames<TweenAnimation::AnimationType> {
    static std::vector<std::string> names() { return {"Move", "LocalMove", "Rotate", "LocalRotate", "Scale", "Fade"}; }
};
template <> struct EnumNames<Tween::LoopType> {
    static std::vector<std::string> names() { return {"Restart", "Yoyo"}; }
};

} // namespace engine

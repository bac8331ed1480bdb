/*
 * Turns the component's fields into one Tween and passes playback calls on to it. Play,
 * PlayForward, Restart, Complete and an auto-playing Start go through Ensure, which reuses the
 * held tween while it is active and otherwise builds a new one. The remaining controls act only on
 * a tween that already exists. Target, end value, duration, easing and loops are read when the
 * tween is built, so changing them later does not affect a tween that is still active.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/Tweener.h"

namespace engine {

ENGINE_REGISTER(TweenAnimation) {
    t.Field("target", &TweenAnimation::target);
    t.Field("animationType", &TweenAnimation::animationType);
    t.Field("endValueV3", &TweenAnimation::endValueV3);
    t.Field("endValueFloat", &TweenAnimation::endValueFloat);
    t.Field("duration", &TweenAnimation::duration);
    t.Field("delay", &TweenAnimation::delay);
    t.Field("easeType", &TweenAnimation::easeType);
    t.Field("loops", &TweenAnimation::loops);
    t.Field("loopType", &TweenAnimation::loopType);
    t.Field("isRelative", &TweenAnimation::isRelative);
    t.Field("isFrom", &TweenAnimation::isFrom);
    t.Field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale);
    t.Field("autoPlay", &TweenAnimation::autoPlay);
    t.Field("hasOnComplete", &TweenAnimation::hasOnComplete);
    t.Field("onComplete", &TweenAnimation::onComplete);
    t.Method("Play", &TweenAnimation::Play);
    t.Method("PlayForward", &TweenAnimation::PlayForward);
    t.Method("PlayBackwards", &TweenAnimation::PlayBackwards);
    t.Method("Restart", &TweenAnimation::Restart);
    t.Method("Rewind", &TweenAnimation::Rewind);
    t.Method("Pause", &TweenAnimation::Pause);
    t.Method("Complete", &TweenAnimation::Complete);
}

SceneObject* TweenAnimation::Target() const {
    if (SceneObject* o = target.get()) return o;
    return gameObject();
}

Tween* TweenAnimation::Ensure() {
    // A killed tween can stay in memory until the manager sweeps it, so a non-null reference alone
    // does not mean it can still be played.
    if (Tween* t = tween_.get(); t && t->isActive()) return t;
    SceneObject* o = Target();
    Transform& tr = *o->transform();
    Tween* t = nullptr;
    switch (animationType) {
        case AnimationType::Move: t = &Tweener::Move(tr, endValueV3, duration); break;
        case AnimationType::LocalMove: t = &Tweener::MoveLocal(tr, endValueV3, duration); break;
        // The angles become a quaternion here, so a relative (0, 360, 0) ends where it began;
        // LocalRotate keeps the angles and makes the full turn.
        case AnimationType::Rotate: t = &Tweener::Rotate(tr, Quaternion::Euler(endValueV3), duration); break;
        case AnimationType::LocalRotate: t = &Tweener::RotateLocalEuler(tr, endValueV3, duration); break;
        case AnimationType::Scale: t = &Tweener::Scale(tr, endValueV3, duration); break;
        case AnimationType::Fade: t = &Tweener::Fade(*o, endValueFloat, duration); break;
    }
    t->SetEase(easeType).SetDelay(delay).SetLoops(loops, loopType).SetRelative(isRelative).SetUpdate(ignoreTimeScale).SetAutoKill(false);
    // Raised only while enabled by hasOnComplete; the listeners stay on the component.
    Ref<TweenAnimation> self(this);
    // Holds a Ref instead of a bare this, so a completion arriving after the component is gone
    // does nothing.
    t->OnComplete([self] {
        if (TweenAnimation* a = self.get(); a && a->hasOnComplete) a->onComplete.Invoke();
    });
    if (isFrom) t->From();
    tween_ = t;
    return t;
}

void TweenAnimation::Start() {
    // Building is enough to play, as Tweener returns its tweens playing. A tween built by an
    // earlier call, perhaps already paused, is left as it stands.
    if (autoPlay && !tween_) Ensure();
}

void TweenAnimation::Play() { Ensure()->Play(); }
void TweenAnimation::PlayForward() { Ensure()->PlayForward(); }

void TweenAnimation::PlayBackwards() {
    if (Tween* t = tween_.get(); t && t->isActive()) t->PlayBackwards();
}

void TweenAnimation::Restart() { Ensure()->Restart(true); }

void TweenAnimation::Rewind() {
    if (Tween* t = tween_.get(); t && t->isActive()) t->Rewind();
}

void TweenAnimation::Pause() {
    if (Tween* t = tween_.get()) t->Pause();
}

void TweenAnimation::Complete() { Ensure()->Complete(); }

bool TweenAnimation::IsPlaying() const {
    const Tween* t = tween_.get();
    return t && t->isPlaying();
}

void TweenAnimation::OnDestroy() {
    // The tween is linked to the target, which may be another object that outlives this component,
    // so it has to be ended here.
    if (Tween* t = tween_.get()) t->Kill();
}

} // namespace engine

/*
 * Plays a cover animation, runs the queued actions once it has completed, then plays it back.
 * DoAction queues an action and starts the cover, or only queues it when a cover is already under
 * way. Completion of the first tween calls OnCovered, which runs the queue in order and then
 * PlayBack; the other tweens just play alongside.
 */
#include "game/ui/PopupSwapper.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/tween/TweenAnimation.h"

using engine::SceneObject;

ENGINE_REGISTER(PopupSwapper) {
    t.Field("tween", &PopupSwapper::tween);
    t.Field("guiBlocker", &PopupSwapper::guiBlocker);
    t.Field("tweenBack", &PopupSwapper::tweenBack);
}

void PopupSwapper::DoAction(std::function<void()> action) {
    engine::TweenAnimation* first = tween.empty() ? nullptr : tween.front().get();
    if (!first) {
        // A swapper without a cover runs the action at once.
        engine::Log::Warning("PopupSwapper \"", gameObject()->name, "\": no cover animation; the action runs at once");
        if (action) action();
        return;
    }
    const bool alreadyCovering = covering();
    // Calling an empty std::function throws, so an empty action becomes one that does nothing and
    // the cover still plays.
    pending_.push_back(action ? std::move(action) : std::function<void()>([] {}));
    if (alreadyCovering) return;
    if (SceneObject* b = guiBlocker.get()) b->SetActive(true);
    for (auto& r : tween) {
        engine::TweenAnimation* a = r.get();
        if (!a) continue;
        a->gameObject()->SetActive(true);
        a->Restart();
        // Clears listeners left from an earlier run, so OnCovered is not called twice for one
        // cover.
        if (a->hasOnComplete) a->onComplete.RemoveAllListeners();
    }
    if (!first->hasOnComplete) {
        engine::Log::Warning("PopupSwapper \"", gameObject()->name, "\": the first cover animation reports no completion; enabling it");
        first->hasOnComplete = true;
    }
    engine::Ref<PopupSwapper> self(this);
    first->onComplete.AddListener([self] {
        if (PopupSwapper* s = self.get()) s->OnCovered();
    });
}

void PopupSwapper::OnCovered() {
    std::vector<std::function<void()>> run;
    // An action may call DoAction, which appends to pending_; the swap keeps that from changing
    // the vector being walked.
    run.swap(pending_);
    if (engine::TweenAnimation* first = tween.empty() ? nullptr : tween.front().get()) first->onComplete.RemoveAllListeners();
    engine::Ref<PopupSwapper> self(this);
    for (auto& action : run) action();
    // An action may destroy this swapper, so the local Ref is checked before a member is used
    // again.
    if (self) PlayBack();
}

void PopupSwapper::PlayBack() {
    StopAllRoutines();
    StartRoutine(PlayBackRoutine());
}

engine::Routine PopupSwapper::PlayBackRoutine() {
    // Waits in real time, because an action may leave the time scale at 0 and a game-time wait
    // would then never end.
    co_await engine::WaitForSecondsRealtime(0.2);
    if (SceneObject* b = guiBlocker.get()) b->SetActive(false);
    for (auto& r : tween)
        if (engine::TweenAnimation* a = r.get()) a->PlayBackwards();
    for (auto& r : tweenBack)
        if (engine::TweenAnimation* a = r.get()) {
            a->gameObject()->SetActive(true);
            a->Restart();
        }
}

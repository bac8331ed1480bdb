/*
 * Takes over the button's click event, so that a press starts the tweens and a timed routine later
 * invokes the saved action.
 */
#include "game/ui/TweenOnClick.h"

#include "engine/core/TypeBuilder.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"

ENGINE_REGISTER(TweenOnClick) {
    t.Field("tweens", &TweenOnClick::tweens);
    t.Field("myButton", &TweenOnClick::myButton);
}

void TweenOnClick::Awake() {
    if (!myButton) myButton = GetComponent<engine::Button>();
    engine::Button* b = myButton.get();
    if (!b || tweens.empty()) return;
    // Saved before the event is replaced, or the action would be lost.
    onClick = b->onClick;
    b->onClick = engine::PersistentEvent<>();
    engine::Ref<TweenOnClick> self(this);
    b->onClick.AddListener([self] {
        if (self) self->Clicked();
    });
}

void TweenOnClick::Clicked() {
    for (auto& t : tweens)
        if (t) t->Restart();
    if (wait_.valid()) StopRoutine(wait_);
    // Awake adds the listener only for a non-empty list, which front() requires. A 0.25 s tween
    // gives a 0.5 s wait.
    const float first = tweens.front() ? tweens.front()->duration : 0;
    wait_ = StartRoutine(Delayed(2 * first));
}

engine::Routine TweenOnClick::Delayed(float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    // Cleared before invoking, so a click raised by the action does not stop this routine.
    wait_ = {};
    onClick.Invoke();
}

#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class TweenAnimation;
}

// The cover transition that gates button actions: the screen is covered, the action switches
// popups behind the cover, and 0.2 s of real time later the cover withdraws. Input is blocked from
// the start until the cover starts to withdraw.
class PopupSwapper : public engine::Behaviour {
    ENGINE_COMPONENT(PopupSwapper, engine::Behaviour)
public:
    // Animations of the cover; the first one's completion is the switch point.
    std::vector<engine::Ref<engine::TweenAnimation>> tween;
    // Full-screen object that swallows input while shown.
    engine::Ref<engine::SceneObject> guiBlocker;
    // Animations played once the cover has withdrawn.
    std::vector<engine::Ref<engine::TweenAnimation>> tweenBack;

    // Runs `action` behind the cover. A second action while the screen is being covered joins the
    // first: both run at the switch point, in the order they came.
    void DoAction(std::function<void()> action);
    // Withdraws the cover after 0.2 s of real time.
    void PlayBack();
    // True from DoAction until the switch point.
    bool covering() const { return !pending_.empty(); }

private:
    void OnCovered();
    engine::Routine PlayBackRoutine();
    std::vector<std::function<void()>> pending_;
};

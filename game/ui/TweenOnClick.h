#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/PersistentEvent.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class TweenAnimation;
} // namespace engine

// A button that plays its animations before it acts: a press restarts them and runs the button's
// own click action twice the first animation's length later (a second press restarts the wait).
class TweenOnClick : public engine::Behaviour {
    ENGINE_COMPONENT(TweenOnClick, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::TweenAnimation>> tweens;
    engine::Ref<engine::Button> myButton;
    engine::PersistentEvent<> onClick;  // the click action the button had

    void Awake() override;
    void Clicked();

private:
    engine::Routine Delayed(float seconds);
    engine::RoutineHandle wait_{};
};

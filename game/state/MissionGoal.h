#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// One goal row of the mission popup; the mission runtime fills it when it recounts the result.
class MissionGoal : public engine::Behaviour {
    ENGINE_COMPONENT(MissionGoal, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> check;  // shown when the goal is met
    engine::Ref<engine::Text> desc;
    engine::Ref<engine::Image> fill;         // progress bar
    engine::Ref<engine::Text> progress;
};

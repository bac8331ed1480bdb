#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

// On a wheel: moves the wheel's pivot with the node the wheel hangs on, as part of every solver
// step of the car. (Its set-up and the pivot following come with the skin assembly.)
class FollowWheel : public engine::Behaviour {
    ENGINE_COMPONENT(FollowWheel, engine::Behaviour)
public:
    engine::Ref<engine::Transform> yellowTarget;  // the node the wheel hangs on
    engine::Ref<engine::Transform> lookAtYellow;  // point the pivot aims at (optional)
    engine::Vector3 initTarget{};                 // world position of the node at creation
    engine::Ref<engine::Transform> newPivot;      // pivot that becomes the wheel's parent
    engine::Ref<engine::Transform> target;        // no run-time effect
    engine::Ref<engine::Transform> lookAt;        // no run-time effect
    int dir = 1;                                  // no run-time effect
    engine::Ref<engine::Transform> whatToRotate;  // auxiliary object at the wheel's place

    // One solver step of the wheel pivot.
    void FollowYellow();
};

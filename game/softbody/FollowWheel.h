#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

// On a wheel: hangs the wheel on a pivot that follows the node the wheel sits on, moved as part
// of every solver step of the car, so a pushed-in axle node carries its wheel along.
class FollowWheel : public engine::Behaviour {
    ENGINE_COMPONENT(FollowWheel, engine::Behaviour)
public:
    engine::Ref<engine::Transform> yellowTarget;  // the node; at creation replaced by a rider on it
    engine::Ref<engine::Transform> lookAtYellow;  // point the pivot aims at (optional)
    engine::Vector3 initTarget{};                 // world position of the node at creation
    engine::Ref<engine::Transform> newPivot;      // pivot that becomes the wheel's parent
    engine::Ref<engine::Transform> target;        // no run-time effect
    engine::Ref<engine::Transform> lookAt;        // no run-time effect
    int dir = 1;                                  // no run-time effect
    engine::Ref<engine::Transform> whatToRotate;  // auxiliary object at the wheel's place

    // One solver step of the wheel pivot: onto the rider on the node, aimed at lookAtYellow.
    void FollowYellow();

    void Awake() override;
    void Start() override;

private:
    engine::Routine HangOnPivot();
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
class PostProcessJpint;

// On a bone object with a bone follower: locks the follower's skin point to one chosen node,
// either at once (postProcessJoint) or rigidly one second after the car was created
// (transformTarget); the rigid lock works even while the solver is idle.
class StrongAttachTo : public engine::Behaviour {
    ENGINE_COMPONENT(StrongAttachTo, engine::Behaviour)
public:
    engine::Ref<PostProcessJpint> postProcessJoint;  // optional
    engine::Ref<engine::Transform> transformTarget;  // optional
    bool isAttached = false;

    void Update() override;

private:
    engine::Routine AttachLater();
};

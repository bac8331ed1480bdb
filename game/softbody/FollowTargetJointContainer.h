#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace traffic {
class TrafficVehicle;
}
class FollowTargetJoint;
class TheSolver;

// Drives every bone follower of a car once per physics step from one list, pruning followers
// that are gone, inactive or switched off. Once the car's skin has settled (solver asleep for a
// second) it does nothing, unless a follower is strong or its skin point always works.
class FollowTargetJointContainer : public engine::Behaviour {
    ENGINE_COMPONENT(FollowTargetJointContainer, engine::Behaviour)
public:
    std::vector<engine::Ref<FollowTargetJoint>> followTargetJoints;  // registration order
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;          // found before the first frame

    // Appends a follower (its own creation calls this).
    void Register(FollowTargetJoint* follower);

    void Start() override;
    void FixedUpdate() override;

private:
    bool MustRunWhileIdle();

    engine::Ref<TheSolver> solver_;
    float nextIdleCheck_ = -1;
    bool mustRunWhileIdle_ = true;
};

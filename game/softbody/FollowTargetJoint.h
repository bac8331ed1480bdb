#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
namespace traffic {
class TrafficVehicle;
}

// Bone follower: moves its bone toward its skin point (position and turn) once the bone is more
// than 0.05 away, by fixed step × 5 of the way per physics step, and keeps blending for
// `iterations` more steps after each move. Driven by the car's FollowTargetJointContainer.
class FollowTargetJoint : public engine::Behaviour {
    ENGINE_COMPONENT(FollowTargetJoint, engine::Behaviour)
public:
    engine::Ref<engine::Transform> target;  // the skin point (or other object) to follow
    int iterations = 5;                     // extra blend steps after each move
    bool allowRotation = true;              // follow the turn as well
    bool isStrong = false;                  // moves on every step (the bone can be cut loose)
    float distSqr = 0.0025f;                // squared dead zone (m²)
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;  // traffic cars only

    // One blend toward the target, then the tail of `iterations` more.
    void SetPos();
    // The per-step test: moves when outside the dead zone, or always when strong.
    void PublicFixedUpdate();

    // Registers with the FollowTargetJointContainer above (logged when there is none).
    void Awake() override;

private:
    void Blend();
    engine::Routine Tail();

    engine::RoutineHandle tail_;  // the last tail started
    int tailBlends_ = 0;          // blends the running tail has done
};

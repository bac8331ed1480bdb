#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class ConfigurableJoint;
class Rigidbody;
class Transform;
}
namespace traffic {
class TrafficVehicle;
}

// A body panel of a soft-body car (door, bonnet, boot, bumper...). It rides on the car while the
// bone that carries it (`mainJoint`) stays near its rest place; pushed further than the car's sway
// distance for three physics steps it hangs loose on a joint, further than the crash distance it
// tears off, falls free and vanishes three seconds later.
class DetachablePart : public engine::Behaviour {
    ENGINE_COMPONENT(DetachablePart, engine::Behaviour)
public:
    static constexpr int kStepsToAct = 3;        // consecutive steps beyond a distance
    static constexpr float kLooseMass = 35;      // kg of a loose panel
    static constexpr float kDisappearDelay = 3;  // s from tearing off to vanishing

    engine::Ref<engine::SceneObject> col;              // the panel's own collider, on when it falls
    engine::Ref<engine::ConfigurableJoint> cachedJoint;  // settings of the sway joint
    engine::Ref<engine::Transform> mainJoint;          // the carrying bone
    engine::Vector3 cachedPos{};                       // mainJoint's local rest position
    int framesOfDetauch = 0;
    int framesOfSway = 0;
    std::vector<engine::Ref<engine::Transform>> mainJoints;  // further carriers: never sways
    engine::Ref<engine::Transform> origParent;
    engine::Ref<engine::ConfigurableJoint> Joint;
    engine::Ref<engine::Rigidbody> Rigid;
    bool swayed = false;
    bool detached = false;
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;
    float minCrashDistance = 0.25f;  // m, replaced by the car's Sparkles value
    float minSwayDistance = 0.125f;  // m, replaced by the car's Sparkles value

    // The panel hangs loose on its sway joint; its lights crack. Once only.
    void SwayMe();
    // The panel tears off and falls free; its lights break. Once only.
    void DetachMe();
    // Removes every bone follower and IK chain among the panel's children (the garage's door call).
    void PublicDisableAllIK();
    // Copies the connection, axes, motions and limits of `source` into Joint (nothing else).
    void SetJoint(const engine::ConfigurableJoint& source);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    // The loose layer, and the bones below stop following (the carrier's own follower excepted).
    void Loosen();
    // The panel's rigid body, added (35 kg) when it has none.
    engine::Rigidbody* OwnBody();
    void PutOnLooseLayer();
    void CrackLights();
    void BreakLights();
    float Displacement2() const;
    engine::Routine Disappear();
};

#pragma once
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ConfigurableJointMotion.h"
#include "engine/physics/JointDrive.h"
#include "engine/physics/JointProjectionMode.h"
#include "engine/physics/RotationDriveMode.h"
#include "engine/physics/SoftJointLimit.h"
#include "engine/physics/SoftJointLimitSpring.h"

namespace engine {

class Rigidbody;
struct PhysicsJoint;

// Holds the Rigidbody on this object to connectedBody (or to a fixed point in the world when
// empty). The joint frame sits at `anchor` (object space) with its x axis along `axis` and its
// y axis along `secondaryAxis`; on the other side it meets `connectedAnchor` (connected body's
// object space, or world space without a body), which is used exactly as written.
// Each linear and angular axis is Locked, Limited or Free; drives pull toward the targets.
// The rest rotation is the relative rotation of the two bodies when the joint first simulates
// (or when connectedBody changes).
//
// Mass scales: the joint solves as if this body weighed mass × massScale and the connected body
// mass × connectedMassScale (inertia alike), so a connected mass scale of 100 makes the joint move
// the connected body a hundred times less. A scale of 0 means "not moved by this joint at all".
//
// Fields are plain; the world checks them before each step: a NaN or infinite value is refused
// with a logged message (it goes back to the last accepted value).
class ConfigurableJoint : public Component {
    ENGINE_COMPONENT(ConfigurableJoint, Component)
public:
    ConfigurableJoint();
    ~ConfigurableJoint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor{};
    Vector3 axis = Vector3::right();
    Vector3 secondaryAxis = Vector3::up();
    Vector3 connectedAnchor{};
    // When set, connectedAnchor is computed from anchor when the joint first simulates (or its
    // connected body changes), so the bodies stay where they are; after that it is left alone.
    bool autoConfigureConnectedAnchor = true;

    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;

    // Metres: the distance the anchor may travel over the Limited linear axes together.
    SoftJointLimit linearLimit;
    SoftJointLimitSpring linearLimitSpring;
    // Degrees, twist about the joint x axis: low <= 0 <= high.
    SoftJointLimit lowAngularXLimit;
    SoftJointLimit highAngularXLimit;
    SoftJointLimitSpring angularXLimitSpring;
    // Degrees either way, swing about the joint y and z axes.
    SoftJointLimit angularYLimit;
    SoftJointLimit angularZLimit;
    SoftJointLimitSpring angularYZLimitSpring;

    // Linear drives along the joint axes toward targetPosition (joint axes, metres: where this
    // anchor should sit relative to the connected anchor) and targetVelocity (m/s).
    JointDrive xDrive;
    JointDrive yDrive;
    JointDrive zDrive;
    Vector3 targetPosition{};
    Vector3 targetVelocity{};
    // Angular drives toward targetRotation (joint axes, relative to the rest rotation) and
    // targetAngularVelocity (rad/s, joint axes).
    RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;
    JointDrive angularXDrive;
    JointDrive angularYZDrive;
    JointDrive slerpDrive;
    Quaternion targetRotation = Quaternion::identity();
    Vector3 targetAngularVelocity{};

    // The joint breaks (is destroyed, onJointBreak is raised) when the force (N) or torque
    // (N·m) it needs in a step exceeds these (the largest float: never).
    float breakForce = std::numeric_limits<float>::max();
    float breakTorque = std::numeric_limits<float>::max();
    // When off, the two bodies do not collide with each other.
    bool enableCollision = false;
    // Kept for content: the solver has no preprocessing pass to switch.
    bool enablePreprocessing = true;
    float massScale = 1;
    float connectedMassScale = 1;
    // After the step, a joint whose anchor drifted further than projectionDistance (m) along its
    // held axes is snapped back to that distance. projectionAngle is kept for content: rotations
    // are not projected.
    JointProjectionMode projectionMode = JointProjectionMode::None;
    float projectionDistance = 0.1f;
    float projectionAngle = 180;
    // Kept for content (the joint frame is always taken in the body's own space).
    bool configuredInWorldSpace = false;
    bool swapBodies = false;

    // Raised with the force or torque that broke the joint, just before it is destroyed.
    Event<float> onJointBreak;

    // Force and torque (world) the joint applied to this body in the last step.
    Vector3 currentForce() const { return currentForce_; }
    Vector3 currentTorque() const { return currentTorque_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    Vector3 currentForce_{};
    Vector3 currentTorque_{};
    PhysicsJoint* joint_ = nullptr;
};

} // namespace engine

/*
 * Exposes the joint's settings to the type system and ties the joint to the PhysicsWorld. Enabling
 * the component adds the joint to the world and disabling it takes it out again, with the
 * destructor as a fallback for a joint that is still set. No solving happens here: the component
 * carries the settings, and the world is handed the whole component.
 */
#include "engine/physics/ConfigurableJoint.h"

#include "engine/core/TypeBuilder.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// The settings are bound straight to their members, without the checking setters that the
// colliders register, so no value is tested here. Each string matches its member's name; a new
// setting needs its own line to be known to the type system.
ENGINE_REGISTER(ConfigurableJoint) {
    t.Field("connectedBody", &ConfigurableJoint::connectedBody);
    t.Field("anchor", &ConfigurableJoint::anchor);
    t.Field("axis", &ConfigurableJoint::axis);
    t.Field("secondaryAxis", &ConfigurableJoint::secondaryAxis);
    t.Field("autoConfigureConnectedAnchor", &ConfigurableJoint::autoConfigureConnectedAnchor);
    t.Field("connectedAnchor", &ConfigurableJoint::connectedAnchor);
    t.Field("xMotion", &ConfigurableJoint::xMotion);
    t.Field("yMotion", &ConfigurableJoint::yMotion);
    t.Field("zMotion", &ConfigurableJoint::zMotion);
    t.Field("angularXMotion", &ConfigurableJoint::angularXMotion);
    t.Field("angularYMotion", &ConfigurableJoint::angularYMotion);
    t.Field("angularZMotion", &ConfigurableJoint::angularZMotion);
    // One linear limit and spring are shared by the three linear axes. Of the angular axes, x has
    // separate low and high limits with its own spring, while y and z have one limit each and a
    // common spring.
    t.Field("linearLimit", &ConfigurableJoint::linearLimit);
    t.Field("linearLimitSpring", &ConfigurableJoint::linearLimitSpring);
    t.Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit);
    t.Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit);
    t.Field("angularXLimitSpring", &ConfigurableJoint::angularXLimitSpring);
    t.Field("angularYLimit", &ConfigurableJoint::angularYLimit);
    t.Field("angularZLimit", &ConfigurableJoint::angularZLimit);
    t.Field("angularYZLimitSpring", &ConfigurableJoint::angularYZLimitSpring);
    t.Field("xDrive", &ConfigurableJoint::xDrive);
    t.Field("yDrive", &ConfigurableJoint::yDrive);
    t.Field("zDrive", &ConfigurableJoint::zDrive);
    t.Field("targetPosition", &ConfigurableJoint::targetPosition);
    t.Field("targetVelocity", &ConfigurableJoint::targetVelocity);
    t.Field("rotationDriveMode", &ConfigurableJoint::rotationDriveMode);
    // As with the limits, angular x has a drive of its own and y and z share one.
    t.Field("angularXDrive", &ConfigurableJoint::angularXDrive);
    t.Field("angularYZDrive", &ConfigurableJoint::angularYZDrive);
    t.Field("slerpDrive", &ConfigurableJoint::slerpDrive);
    t.Field("targetRotation", &ConfigurableJoint::targetRotation);
    t.Field("targetAngularVelocity", &ConfigurableJoint::targetAngularVelocity);
    t.Field("breakForce", &ConfigurableJoint::breakForce);
    t.Field("breakTorque", &ConfigurableJoint::breakTorque);
    t.Field("enableCollision", &ConfigurableJoint::enableCollision);
    t.Field("enablePreprocessing", &ConfigurableJoint::enablePreprocessing);
    t.Field("massScale", &ConfigurableJoint::massScale);
    t.Field("connectedMassScale", &ConfigurableJoint::connectedMassScale);
    t.Field("projectionMode", &ConfigurableJoint::projectionMode);
    t.Field("projectionDistance", &ConfigurableJoint::projectionDistance);
    t.Field("projectionAngle", &ConfigurableJoint::projectionAngle);
    t.Field("configuredInWorldSpace", &ConfigurableJoint::configuredInWorldSpace);
    t.Field("swapBodies", &ConfigurableJoint::swapBodies);
}

ConfigurableJoint::ConfigurableJoint() = default;

ConfigurableJoint::~ConfigurableJoint() {
    // joint_ is tested first, so a joint that was never added or has already been cleared does not
    // look up the world at all.
    if (joint_)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveJoint(*this);
}

// Get is used here because adding needs a world, whereas the removal paths use Find and accept
// that there may be none.
void ConfigurableJoint::OnEnable() { PhysicsWorld::Get().AddJoint(*this); }

void ConfigurableJoint::OnDisable() {
    // With no world left there is nothing to remove the joint from, so the call is skipped.
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveJoint(*this);
}

// Nothing to do here, as removal is handled by OnDisable and the destructor.
void ConfigurableJoint::OnDestroy() {}

} // namespace engine

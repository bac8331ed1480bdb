// A light body held by a joint to a heavy one is stopped by a wall: the joint is solved before
// the contacts in every pass, so the contact has the last word and the light body does not sink
// into the wall while the heavy one pulls it on.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/ConfigurableJoint.h"

using namespace engine;

TEST_F(PhysicsFixture, JointedLightBodyDoesNotSinkIntoAWall) {
    Ground({6, 3, 1}, {0, 0, 3.5f});  // a static wall, face at z = 3
    Physics::SetGravity({0, 0, 0});
    SceneObject* heavy = Box("Heavy", {0, 0, 0}, 1000);
    SceneObject* light = Ball("Light", {0, 0, 2}, 0.12f, 12);
    auto* joint = light->AddComponent<ConfigurableJoint>();
    joint->connectedBody = heavy->GetComponent<Rigidbody>();
    joint->autoConfigureConnectedAnchor = false;
    joint->connectedAnchor = {0, 0, 2};
    joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = ConfigurableJointMotion::Locked;
    JointDrive drive;
    drive.positionSpring = 2e5f;
    drive.positionDamper = 2e4f;
    joint->xDrive = joint->yDrive = joint->zDrive = drive;
    joint->connectedMassScale = 5;  // the heavy body counts five times heavier for the joint
    heavy->GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
    light->GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});

    float deepest = 0;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        deepest = std::max(deepest, light->GetComponent<Rigidbody>()->position().z + 0.12f - 3);
    }
    EXPECT_LT(deepest, 0.03f) << "the light body went into the wall";
    EXPECT_LT(heavy->GetComponent<Rigidbody>()->velocity().z, 0.5f) << "the joint stopped the heavy body";
}

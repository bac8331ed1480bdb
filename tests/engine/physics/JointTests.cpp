#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/ConfigurableJoint.h"

using namespace engine;

namespace {

class JointTests : public PhysicsFixture {
protected:
    // A 1 kg ball hanging at (0, 5, 0) on a joint to the world at the same point.
    ConfigurableJoint* Hang(SceneObject*& ball) {
        ball = Ball("Ball", {0, 5, 0}, 0.25f, 1);
        auto* j = ball->AddComponent<ConfigurableJoint>();
        return j;
    }
    static void LockAll(ConfigurableJoint& j) {
        j.xMotion = j.yMotion = j.zMotion = ConfigurableJointMotion::Locked;
        j.angularXMotion = j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Locked;
    }
};

TEST_F(JointTests, LockedJointHoldsItsBodyAgainstGravity) {
    SceneObject* ball;
    ConfigurableJoint* j = Hang(ball);
    LockAll(*j);
    Frames(100);
    EXPECT_NEAR(ball->transform()->position().y, 5.f, 0.01f);
    EXPECT_NEAR(j->currentForce().y, 9.81f, 0.2f);  // the joint carries the weight
}

TEST_F(JointTests, FreeJointLetsItFall) {
    SceneObject* ball;
    Hang(ball);
    Frames(25);
    EXPECT_LT(ball->transform()->position().y, 4.f);
}

TEST_F(JointTests, LimitedLinearAxisStopsAtTheLimit) {
    SceneObject* ball;
    ConfigurableJoint* j = Hang(ball);
    LockAll(*j);
    j->yMotion = ConfigurableJointMotion::Limited;
    j->linearLimit.limit = 0.3f;
    Frames(100);
    EXPECT_NEAR(ball->transform()->position().y, 4.7f, 0.02f);
}

TEST_F(JointTests, PositionDriveActsAsASpringTowardTheTarget) {
    SceneObject* ball;
    ConfigurableJoint* j = Hang(ball);
    LockAll(*j);
    j->yMotion = ConfigurableJointMotion::Free;
    j->yDrive.positionSpring = 100;  // N/m: 1 kg sags g/k = 0.098 m
    j->yDrive.positionDamper = 10;
    Frames(200);
    EXPECT_NEAR(ball->transform()->position().y, 5.f - 9.81f / 100.f, 0.01f);
}

} // namespace

#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// Settings changed while the joint runs take effect from the next step: the drive's target, its
// spring, the axis's motion, the drive switched off.
TEST_F(JointTests, SettingsChangedWhileRunningTakeEffect) {
    struct Case {
        const char* name;
        void (*change)(ConfigurableJoint&);
        float y;  // where the ball settles after the change
    };
    const Case cases[] = {
        {"target raised", [](ConfigurableJoint& j) { j.targetPosition = {0, 0.5f, 0}; }, 5.5f - 9.81f / 100.f},
        {"spring stiffened", [](ConfigurableJoint& j) { j.yDrive.positionSpring = 1000; }, 5.f - 9.81f / 1000.f},
        {"axis locked", [](ConfigurableJoint& j) { j.yMotion = ConfigurableJointMotion::Locked; }, 5.f},
        {"drive off", [](ConfigurableJoint& j) { j.yDrive = JointDrive{}; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* ball;
        ConfigurableJoint* j = Hang(ball);
        LockAll(*j);
        j->yMotion = ConfigurableJointMotion::Free;
        j->yDrive.positionSpring = 100;
        j->yDrive.positionDamper = 10;
        Frames(200);
        ASSERT_NEAR(ball->transform()->position().y, 5.f - 9.81f / 100.f, 0.01f);
        c.change(*j);
        ball->GetComponent<Rigidbody>()->WakeUp();  // it came to rest: a settings change alone leaves it asleep
        Frames(200);
        if (c.y < 0) EXPECT_LT(ball->transform()->position().y, 0.f);  // falls freely
        else EXPECT_NEAR(ball->transform()->position().y, c.y, 0.01f);
        SceneObject::Destroy(ball);
        Frames(1);
    }
}

} // namespace

namespace {

// A 1 kg node held by a locked joint to a 10 kg body, in zero gravity, released 0.5 m from its
// place: the joint pulls the two together; the connected mass scale decides who moves.
struct MassScaleRun {
    float bodyMove = 0;  // how far the connected body travelled
    float nodeMove = 0;
};

class MassScaleTests : public JointTests {
protected:
    MassScaleRun Run(float connectedMassScale, float massScale = 1) {
        Physics::SetGravity(Vector3::zero());
        SceneObject* body = Box("Body", {0, 0, 0}, 10);
        SceneObject* node = Ball("Node", {0.5f, 0, 0}, 0.1f, 1);
        auto* j = node->AddComponent<ConfigurableJoint>();
        j->connectedBody = body->GetComponent<Rigidbody>();
        j->autoConfigureConnectedAnchor = false;
        j->connectedAnchor = {0, 0, 0};
        j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
        j->connectedMassScale = connectedMassScale;
        j->massScale = massScale;
        Frames(60);
        MassScaleRun r;
        r.bodyMove = body->transform()->position().magnitude();
        r.nodeMove = (node->transform()->position() - Vector3(0.5f, 0, 0)).magnitude();
        // Held together again.
        EXPECT_NEAR((node->transform()->position() - body->transform()->position()).magnitude(), 0.f, 0.01f);
        return r;
    }
};

TEST_F(MassScaleTests, ScaleOneSharesTheCorrectionByMass) {
    const MassScaleRun r = Run(1);
    EXPECT_NEAR(r.bodyMove, 0.5f / 11.f, 0.005f);  // 1 kg vs 10 kg
    EXPECT_NEAR(r.nodeMove, 0.5f * 10.f / 11.f, 0.005f);
}

TEST_F(MassScaleTests, ScaleHundredMovesTheConnectedBodyAHundredTimesLess) {
    const MassScaleRun r = Run(100);
    EXPECT_NEAR(r.bodyMove, 0.5f / 1001.f, 0.0005f);  // the body counts as 1000 kg for this joint
    EXPECT_NEAR(r.nodeMove, 0.5f * 1000.f / 1001.f, 0.005f);
}

TEST_F(MassScaleTests, ZeroScaleLeavesTheConnectedBodyWhereItIs) {
    const MassScaleRun r = Run(0);
    EXPECT_LT(r.bodyMove, 1e-5f);
    EXPECT_NEAR(r.nodeMove, 0.5f, 0.005f);
}

TEST_F(MassScaleTests, OwnMassScaleMakesTheNodeCountHeavier) {
    const MassScaleRun r = Run(1, 10);  // node counts as 10 kg: both move alike
    EXPECT_NEAR(r.bodyMove, 0.25f, 0.01f);
    EXPECT_NEAR(r.nodeMove, 0.25f, 0.01f);
}

// The node pulled in at 0.3 m above the body's centre pushes the body along x and turns it about
// z; what the body has frozen must not move (the joint's impulses go through its frozen axes too).
TEST_F(JointTests, AConnectedBodysFrozenAxesStayPutUnderTheJointsPull) {
    struct Case {
        RigidbodyConstraints freeze;
        bool rotationFree, xFree;
    };
    for (const Case c : {Case{RigidbodyConstraints::None, true, true}, Case{RigidbodyConstraints::FreezeRotation, false, true},
                         Case{RigidbodyConstraints::FreezePositionX, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.freeze));
        Physics::SetGravity(Vector3::zero());
        SceneObject* body = Box("Body", {0, 0, 0}, 10);
        body->GetComponent<Rigidbody>()->SetConstraints(c.freeze);
        SceneObject* node = Ball("Node", {0.5f, 0.3f, 0}, 0.1f, 1);
        auto* j = node->AddComponent<ConfigurableJoint>();
        j->connectedBody = body->GetComponent<Rigidbody>();
        j->autoConfigureConnectedAnchor = false;
        j->connectedAnchor = {0, 0.3f, 0};
        j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
        Frames(60);
        const float turned = Quaternion::Angle(Quaternion::identity(), body->transform()->rotation());
        const float movedX = std::fabs(body->transform()->position().x);
        if (c.rotationFree) EXPECT_GT(turned, 1.f);
        else EXPECT_LT(turned, 1e-3f);
        if (c.xFree) EXPECT_GT(movedX, 0.01f);
        else EXPECT_LT(movedX, 1e-5f);
        SceneObject::DestroyImmediate(node);
        SceneObject::DestroyImmediate(body);
    }
}

} // namespace

namespace {

// Applies a constant torque (world) every physics step.
class Torquer : public Component {
    ENGINE_COMPONENT(Torquer, Component)
public:
    Vector3 torque{};
    void FixedUpdate() override { GetComponent<Rigidbody>()->AddTorque(torque); }
};

} // namespace

ENGINE_REGISTER(Torquer) {}

namespace {

struct AngularCase {
    const char* name;
    int axis;  // joint axis the torque turns about: 0 twist (x), 1 swing y, 2 swing z
    ConfigurableJointMotion motion;
    float torqueSign;
    float expectDegrees;  // where it settles; NaN: keeps turning past 90
};

class AngularMotionTests : public JointTests, public ::testing::WithParamInterface<AngularCase> {};

TEST_P(AngularMotionTests, SettlesAtItsLimitOrTurnsFree) {
    const AngularCase& k = GetParam();
    Physics::SetGravity(Vector3::zero());
    SceneObject* box = Box("Door", {0, 0, 0}, 1, {1, 0.2f, 0.5f});
    auto* j = box->AddComponent<ConfigurableJoint>();
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
    ConfigurableJointMotion* m[3] = {&j->angularXMotion, &j->angularYMotion, &j->angularZMotion};
    *m[k.axis] = k.motion;
    j->lowAngularXLimit.limit = -20;
    j->highAngularXLimit.limit = 30;
    j->angularYLimit.limit = 25;
    j->angularZLimit.limit = 40;
    box->GetComponent<Rigidbody>()->SetAngularDrag(2);
    auto* t = box->AddComponent<Torquer>();
    Vector3 axis{};
    axis[k.axis] = k.torqueSign;
    t->torque = axis * 2.f;
    Frames(150);
    const Quaternion q = box->transform()->rotation();
    const float angle = Quaternion::Angle(Quaternion::identity(), q);
    if (std::isnan(k.expectDegrees)) {
        EXPECT_GT(angle, 90.f) << k.name;
    } else {
        EXPECT_NEAR(angle, std::fabs(k.expectDegrees), 1.5f) << k.name;
        // It turned about the expected axis.
        const float sinHalf = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        if (sinHalf > 1e-3f) {
            const float comp[3] = {q.x, q.y, q.z};
            EXPECT_NEAR(comp[k.axis] / sinHalf * (q.w < 0 ? -1.f : 1.f), k.torqueSign, 0.02f) << k.name;
        }
    }
    EXPECT_NEAR(box->transform()->position().magnitude(), 0.f, 0.01f) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Axes, AngularMotionTests,
                         ::testing::Values(AngularCase{"twist locked", 0, ConfigurableJointMotion::Locked, 1, 0},
                                           AngularCase{"twist high limit", 0, ConfigurableJointMotion::Limited, 1, 30},
                                           AngularCase{"twist low limit", 0, ConfigurableJointMotion::Limited, -1, -20},
                                           AngularCase{"twist free", 0, ConfigurableJointMotion::Free, 1, NAN},
                                           AngularCase{"swing y limit", 1, ConfigurableJointMotion::Limited, 1, 25},
                                           AngularCase{"swing y limit other way", 1, ConfigurableJointMotion::Limited, -1, 25},
                                           AngularCase{"swing z limit", 2, ConfigurableJointMotion::Limited, -1, 40},
                                           AngularCase{"swing z locked", 2, ConfigurableJointMotion::Locked, 1, 0}),
                         [](const ::testing::TestParamInfo<AngularCase>& p) {
                             std::string n = p.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

struct LinearCase {
    const char* name;
    ConfigurableJointMotion motion;
    float expectDrop;  // metres below the anchor after 1 s of gravity; NaN: falling freely
};

class LinearMotionTests : public JointTests, public ::testing::WithParamInterface<LinearCase> {};

TEST_P(LinearMotionTests, VerticalAxisUnderGravity) {
    const LinearCase& k = GetParam();
    SceneObject* ball;
    ConfigurableJoint* j = Hang(ball);
    LockAll(*j);
    j->yMotion = k.motion;
    j->linearLimit.limit = 0.4f;
    Frames(50);
    const float drop = 5.f - ball->transform()->position().y;
    if (std::isnan(k.expectDrop)) EXPECT_NEAR(drop, 0.5f * 9.81f, 0.3f) << k.name;
    else EXPECT_NEAR(drop, k.expectDrop, 0.02f) << k.name;
    EXPECT_NEAR(ball->transform()->position().x, 0.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Motions, LinearMotionTests,
                         ::testing::Values(LinearCase{"Locked", ConfigurableJointMotion::Locked, 0},
                                           LinearCase{"Limited", ConfigurableJointMotion::Limited, 0.4f},
                                           LinearCase{"Free", ConfigurableJointMotion::Free, NAN}),
                         [](const ::testing::TestParamInfo<LinearCase>& p) { return std::string(p.param.name); });

} // namespace

namespace {

TEST_F(JointTests, BreakForceDestroysTheJointAndSaysWithWhatForce) {
    SceneObject* ball;
    ConfigurableJoint* j = Hang(ball);
    LockAll(*j);
    j->breakForce = 50;  // holds the 1 kg ball's weight, not a 100 N pull
    float brokeWith = 0;
    j->onJointBreak.AddListener([&](float f) { brokeWith = f; });
    Ref<ConfigurableJoint> ref(j);
    Frames(10);
    EXPECT_TRUE(ref);
    ball->GetComponent<Rigidbody>()->AddForce({0, -100, 0});
    Frames(1);
    EXPECT_GT(brokeWith, 50.f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(World().jointCount(), 0);
    Frames(20);
    EXPECT_LT(ball->transform()->position().y, 4.5f);
}

TEST_F(JointTests, ProjectionSnapsADriftedNodeBack) {
    // A soft drive lets the ball sag far; projection keeps it within 0.05 m of the held axes.
    SceneObject* ball;
    ConfigurableJoint* j = Hang(ball);
    LockAll(*j);
    j->yMotion = ConfigurableJointMotion::Limited;
    j->linearLimit.limit = 0.1f;
    j->linearLimitSpring.spring = 20;  // soft limit: would sag about 0.5 m past it
    j->linearLimitSpring.damper = 5;
    j->projectionMode = JointProjectionMode::PositionAndRotation;
    j->projectionDistance = 0.05f;
    Frames(100);
    EXPECT_NEAR(ball->transform()->position().y, 5.f - 0.15f, 0.01f);
}

TEST_F(JointTests, ConnectedBodyTakenAwayLeavesTheNodeHeldWhereItWas) {
    SceneObject* body = Box("Body", {0, 5, 0}, 10);
    body->GetComponent<Rigidbody>()->SetIsKinematic(true);
    SceneObject* node = Ball("Node", {0, 4, 0}, 0.2f);
    auto* j = node->AddComponent<ConfigurableJoint>();
    j->connectedBody = body->GetComponent<Rigidbody>();
    LockAll(*j);
    Frames(5);
    SceneObject::Destroy(body);
    Frames(30);
    EXPECT_NEAR(node->transform()->position().y, 4.f, 0.01f);
}

// The soft-body layout: a 1200 kg body with 50 nodes of 1 to 5 kg on joints, nodes stiffening
// their joint (connected mass scale 100) while they touch the ground, at 50 steps a second.
class NodeStiffener : public Component {
    ENGINE_COMPONENT(NodeStiffener, Component)
public:
    ConfigurableJoint* joint = nullptr;
    void OnCollisionEnter(const Collision&) override { joint->connectedMassScale = 100; }
    void OnCollisionStay(const Collision&) override { joint->connectedMassScale = 5; }
    void OnCollisionExit(const Collision&) override { joint->connectedMassScale = 1; }
};

TEST_F(JointTests, HeavyBodyWithFiftyStiffeningNodesSettlesCalmly) {
    Ground({100, 1, 100});
    SceneObject* car = Box("Car", {0, 1.5f, 0}, 1200, {1.6f, 0.8f, 3.8f});
    auto* carBody = car->GetComponent<Rigidbody>();
    std::vector<Collider*> colliders{car->GetComponent<Collider>()};
    std::vector<ConfigurableJoint*> joints;
    int k = 0;
    for (int ix = 0; ix < 5; ++ix)
        for (int iy = 0; iy < 2; ++iy)
            for (int iz = 0; iz < 5; ++iz, ++k) {
                const Vector3 local(-0.9f + 0.45f * ix, -0.45f + 0.7f * iy, -2.f + 1.f * iz);
                SceneObject* node = Ball("Node", car->transform()->TransformPoint(local), 0.15f, 1.f + k % 5);
                node->transform()->SetParent(car->transform());
                auto* rb = node->GetComponent<Rigidbody>();
                rb->SetUseGravity(false);
                rb->SetSolverIterations(10);
                auto* j = node->AddComponent<ConfigurableJoint>();
                j->connectedBody = carBody;
                j->autoConfigureConnectedAnchor = false;
                j->connectedAnchor = local;
                j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Limited;
                j->linearLimit.limit = 0.1f;
                // Rolling nodes would be casters under the car: with mass scales above 1 the joint
                // does not conserve momentum, and the car could creep on them.
                j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
                j->xDrive.positionSpring = j->yDrive.positionSpring = j->zDrive.positionSpring = 3000;
                j->xDrive.positionDamper = j->yDrive.positionDamper = j->zDrive.positionDamper = 30;
                node->AddComponent<NodeStiffener>()->joint = j;
                colliders.push_back(node->GetComponent<Collider>());
                joints.push_back(j);
            }
    for (std::size_t a = 0; a < colliders.size(); ++a)
        for (std::size_t b = a + 1; b < colliders.size(); ++b) Physics::IgnoreCollision(colliders[a], colliders[b]);
    float worstStray = 0;
    for (int i = 0; i < 250; ++i) {
        Frames(1);
        for (ConfigurableJoint* j : joints) {
            const Vector3 anchor = car->transform()->TransformPoint(j->connectedAnchor);
            worstStray = std::max(worstStray, (j->GetComponent<Rigidbody>()->position() - anchor).magnitude());
        }
    }
    float restingStray = 0;
    for (ConfigurableJoint* j : joints) {
        const Vector3 anchor = car->transform()->TransformPoint(j->connectedAnchor);
        restingStray = std::max(restingStray, (j->GetComponent<Rigidbody>()->position() - anchor).magnitude());
    }
    // Landing from 1 m: the nodes give a little past their 0.1 m limit, then sit at it (the
    // contacts are solved after the joints, so a node pressed on the ground gives a bit more).
    EXPECT_LT(worstStray, 0.3f);
    EXPECT_LT(restingStray, 0.15f);
    // At rest on its lower nodes, above its own box: no jitter, no creep.
    EXPECT_LT(carBody->velocity().magnitude(), 0.02f);
    EXPECT_LT(carBody->angularVelocity().magnitude(), 0.02f);
    EXPECT_GT(car->transform()->position().y, 0.45f);
    EXPECT_LT(Quaternion::Angle(Quaternion::identity(), car->transform()->rotation()), 1.5f);
}

} // namespace

ENGINE_REGISTER(NodeStiffener) {}

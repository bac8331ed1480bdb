/*
 * Feeds the physics world bad numbers, bad meshes and extreme motion and checks that it stays
 * usable, and that the same calls give the same result. RunScene builds and steps a whole scene in
 * an engine of its own and flattens the end state into floats, so that two runs can be compared
 * bit by bit. The fixture tests set up a working scene, disturb it, and then look at the kept
 * values, at how bodies move or rest and, where a LogCapture is running, at the number of
 * messages. A capture is opened after the set-up, so messages from building the scene are not
 * counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/MeshCollider.h"

using namespace engine;

namespace {

class RobustnessTests : public PhysicsFixture {};

// A busy little scene: a stack, a rolling ball, a jointed chain and a mesh floor.
std::vector<float> RunScene(int frames) {
    // The engine is local, so each call starts with a new one and destroys it on return. The
    // returned floats are copies and outlive the bodies they were read from.
    Engine e;
    auto* floor = SceneObject::Create("Floor");
    auto* mesh = floor->AddComponent<MeshCollider>();
    // One corner is raised by 0.5, so the two triangles are not in one plane and meet in a crease
    // along the diagonal from corner 0 to corner 2.
    mesh->SetMesh({{-20, 0, -20}, {20, 0, -20}, {20, 0.5f, 20}, {-20, 0, 20}}, {0, 2, 1, 0, 3, 2});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 5; ++i) {
        auto* b = SceneObject::Create("Box");
        // Each box sits 1.01 higher, 0.1 further along x and 7 degrees further round than the one
        // below: box 4 starts at (0.4, 4.64, 0), turned by 28 degrees. The uneven stack gives the
        // contact solver more to do than an aligned one.
        b->transform()->SetPosition({0.1f * i, 0.6f + 1.01f * i, 0});
        b->transform()->SetRotation(Quaternion::Euler(0, 7.f * i, 0));
        b->AddComponent<BoxCollider>();
        bodies.push_back(b->AddComponent<Rigidbody>());
    }
    auto* ball = SceneObject::Create("Ball");
    ball->transform()->SetPosition({-3, 2, 0});
    ball->AddComponent<SphereCollider>();
    bodies.push_back(ball->AddComponent<Rigidbody>());
    bodies.back()->SetVelocity({4, 0, 0.3f});
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 4; ++i) {
        auto* link = SceneObject::Create("Link");
        link->transform()->SetPosition({3, 5 - 0.6f * i, 0});
        link->AddComponent<CapsuleCollider>()->SetHeight(0.5f);
        auto* rb = link->AddComponent<Rigidbody>();
        auto* j = link->AddComponent<ConfigurableJoint>();
        // Still null for the first link; each later link is joined to the one made just before it,
        // which makes a chain going down from y = 5 in steps of 0.6.
        j->connectedBody = previous;
        j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Limited;
        j->linearLimit.limit = 0.1f;
        j->angularXMotion = ConfigurableJointMotion::Limited;
        j->lowAngularXLimit.limit = -30;
        j->highAngularXLimit.limit = 30;
        j->yDrive.positionSpring = 50;
        j->connectedMassScale = 3;
        bodies.push_back(rb);
        previous = rb;
    }
    // The links were added after the boxes and the ball, so the last body is the lower end of the
    // chain.
    bodies.back()->AddForce({30, 0, 10}, ForceMode::Impulse);
    e.RunFrames(frames, 0.0167);
    std::vector<float> state;
    for (Rigidbody* rb : bodies) {
        const Vector3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
        const Quaternion q = rb->rotation();
        // Thirteen floats for each of the ten bodies, 130 in all, in the order the bodies were
        // made. The count does not depend on the number of frames.
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z}) state.push_back(f);
    }
    return state;
}

TEST(Determinism, SameCallsGiveBitIdenticalStates) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    const std::vector<float> a = RunScene(240);
    const std::vector<float> b = RunScene(240);
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats: 0 and -0 differ here although they are
    // equal as numbers. The size check above must come first, since memcmp reads the same number
    // of bytes from both.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // And the scene really moved.
    const std::vector<float> early = RunScene(10);
    // Ten frames give as many floats as 240, so the byte count fits both vectors. A scene that
    // stood still would pass the comparison above without proving anything, and fails here.
    EXPECT_NE(std::memcmp(a.data(), early.data(), a.size() * sizeof(float)), 0);
}

TEST_F(RobustnessTests, NonFiniteAndOutOfRangeSettingsAreRefusedWithAMessage) {
    SceneObject* box = Box("Box", {0, 1, 0}, 2);
    auto* rb = box->GetComponent<Rigidbody>();
    auto* col = box->GetComponent<BoxCollider>();
    // From here on each of the eleven calls holds one bad value, and each must log exactly one
    // error for the count below to match. NaN and infinity are not the only ones: a mass of -1 and
    // zero solver iterations are finite but out of range.
    LogCapture log;
    rb->SetMass(NAN);
    rb->SetMass(-1);
    rb->SetDrag(INFINITY);
    rb->SetVelocity({0, NAN, 0});
    rb->SetAngularVelocity({INFINITY, 0, 0});
    rb->AddForce({NAN, 0, 0}, ForceMode::Impulse);
    rb->AddExplosionForce(10, {0, NAN, 0}, 5);
    rb->SetCenterOfMass({0, 0, NAN});
    rb->SetSolverIterations(0);
    col->SetSize({1, NAN, 1});
    col->SetCenter({INFINITY, 0, 0});
    EXPECT_EQ(log.Count(LogLevel::Error), 11);
    EXPECT_EQ(rb->mass(), 2.f);
    EXPECT_EQ(rb->drag(), 0.f);
    EXPECT_EQ(col->size(), Vector3::one());
    // The refused centre of mass must not switch the body over to a centre set by hand either.
    EXPECT_TRUE(rb->automaticCenterOfMass());
    // A NaN that had slipped into the velocity or the shape could stay hidden until the body is
    // stepped, so the refusals are followed by real motion.
    Frames(5);
    EXPECT_TRUE(std::isfinite(box->transform()->position().y));
    EXPECT_LT(box->transform()->position().y, 1.f);  // still falling normally
}

TEST_F(RobustnessTests, NonFiniteJointValuesGoBackToTheLastAcceptedOnes) {
    SceneObject* ball = Ball("Ball", {0, 5, 0});
    auto* j = ball->AddComponent<ConfigurableJoint>();
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    // These frames let the joint accept its first values; they are what the bad ones are replaced
    // with later.
    Frames(2);
    LogCapture log;
    const Vector3 anchor = j->connectedAnchor;
    // The joint's settings are plain fields, so nothing can refuse a value at the moment it is
    // written. The bad values stay in place until the next frames are run.
    j->connectedAnchor = {NAN, 0, 0};
    j->yDrive.positionSpring = INFINITY;
    j->connectedMassScale = -3;
    Frames(2);
    // Two frames were run but three errors are expected: one for each bad field, not one for each
    // frame, because the fields hold good values again by the second.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(j->connectedAnchor, anchor);
    EXPECT_EQ(j->yDrive.positionSpring, 0.f);
    EXPECT_EQ(j->connectedMassScale, 1.f);
    EXPECT_NEAR(ball->transform()->position().y, 5.f, 0.01f);
}

// Every number of a joint is watched once its numbers were accepted: a NaN written into any one
// of them is refused, and its last value comes back.
TEST_F(RobustnessTests, ANaNWrittenIntoAnyJointNumberIsRefused) {
    SceneObject* ball = Ball("Ball", {0, 5, 0});
    auto* j = ball->AddComponent<ConfigurableJoint>();
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    Frames(2);
    using Field = float& (*)(ConfigurableJoint&);
    // Each entry returns a reference, so the loop can read, spoil and reread a field through one
    // function pointer; a lambda without captures converts to it. For the structs the entry picks
    // a member such as z, w, damper or maximumForce rather than the first, so a check that looked
    // at the first member alone would be caught.
    const std::pair<const char*, Field> fields[] = {
        {"anchor", [](ConfigurableJoint& c) -> float& { return c.anchor.z; }},
        {"axis", [](ConfigurableJoint& c) -> float& { return c.axis.z; }},
        {"secondaryAxis", [](ConfigurableJoint& c) -> float& { return c.secondaryAxis.z; }},
        {"connectedAnchor", [](ConfigurableJoint& c) -> float& { return c.connectedAnchor.z; }},
        {"linearLimit", [](ConfigurableJoint& c) -> float& { return c.linearLimit.contactDistance; }},
        {"linearLimitSpring", [](ConfigurableJoint& c) -> float& { return c.linearLimitSpring.damper; }},
        {"lowAngularXLimit", [](ConfigurableJoint& c) -> float& { return c.lowAngularXLimit.contactDistance; }},
        {"highAngularXLimit", [](ConfigurableJoint& c) -> float& { return c.highAngularXLimit.contactDistance; }},
        {"angularXLimitSpring", [](ConfigurableJoint& c) -> float& { return c.angularXLimitSpring.damper; }},
        {"angularYLimit", [](ConfigurableJoint& c) -> float& { return c.angularYLimit.contactDistance; }},
        {"angularZLimit", [](ConfigurableJoint& c) -> float& { return c.angularZLimit.contactDistance; }},
        {"angularYZLimitSpring", [](ConfigurableJoint& c) -> float& { return c.angularYZLimitSpring.damper; }},
        {"xDrive", [](ConfigurableJoint& c) -> float& { return c.xDrive.maximumForce; }},
        {"yDrive", [](ConfigurableJoint& c) -> float& { return c.yDrive.maximumForce; }},
        {"zDrive", [](ConfigurableJoint& c) -> float& { return c.zDrive.maximumForce; }},
        {"targetPosition", [](ConfigurableJoint& c) -> float& { return c.targetPosition.z; }},
        {"targetVelocity", [](ConfigurableJoint& c) -> float& { return c.targetVelocity.z; }},
        {"angularXDrive", [](ConfigurableJoint& c) -> float& { return c.angularXDrive.maximumForce; }},
        {"angularYZDrive", [](ConfigurableJoint& c) -> float& { return c.angularYZDrive.maximumForce; }},
        {"slerpDrive", [](ConfigurableJoint& c) -> float& { return c.slerpDrive.maximumForce; }},
        {"targetRotation", [](ConfigurableJoint& c) -> float& { return c.targetRotation.w; }},
        {"targetAngularVelocity", [](ConfigurableJoint& c) -> float& { return c.targetAngularVelocity.z; }},
        {"breakForce", [](ConfigurableJoint& c) -> float& { return c.breakForce; }},
        {"breakTorque", [](ConfigurableJoint& c) -> float& { return c.breakTorque; }},
        {"massScale", [](ConfigurableJoint& c) -> float& { return c.massScale; }},
        {"connectedMassScale", [](ConfigurableJoint& c) -> float& { return c.connectedMassScale; }},
        {"projectionDistance", [](ConfigurableJoint& c) -> float& { return c.projectionDistance; }},
        {"projectionAngle", [](ConfigurableJoint& c) -> float& { return c.projectionAngle; }},
    };
    for (const auto& [name, field] : fields) {
        SCOPED_TRACE(name);
        // A new capture each round starts the count at zero. The joint is shared by all rounds, so
        // a field that was not put back would also disturb the rounds after it.
        LogCapture log;
        const float before = field(*j);
        field(*j) = NAN;
        Frames(2);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        // A NaN left in the field fails this, since NaN equals nothing, not even itself. An
        // infinite value from before still compares equal.
        EXPECT_EQ(field(*j), before);
    }
    EXPECT_NEAR(ball->transform()->position().y, 5.f, 0.01f);
}

TEST_F(RobustnessTests, AbsurdImpulseLeavesTheBodyFiniteAndTheWorldWorking) {
    Ground();
    SceneObject* victim = Ball("Victim", {0, 0.5f, 0});
    SceneObject* bystander = Box("Bystander", {5, 0.5f, 0});
    Frames(2);
    // 1e30 is a finite float, but its square, 1e60, is far beyond the largest float of about
    // 3.4e38. A speed limit that takes the length from squared floats would meet infinity here.
    victim->GetComponent<Rigidbody>()->AddForce({1e30f, 1e30f, 0}, ForceMode::Impulse);
    victim->GetComponent<Rigidbody>()->AddTorque({1e30f, 0, 0}, ForceMode::Impulse);
    Frames(3);
    auto* rb = victim->GetComponent<Rigidbody>();
    EXPECT_TRUE(std::isfinite(rb->position().x) && std::isfinite(rb->position().y));
    EXPECT_LE(rb->velocity().magnitude(), Physics::maxLinearVelocity() + 1e-3f);
    EXPECT_LE(rb->angularVelocity().magnitude(), rb->maxAngularVelocity() + 1e-3f);
    Frames(50);
    // The box five units away must still rest at its starting height: the victim's motion has not
    // spread to it, and the world still steps other bodies.
    EXPECT_NEAR(bystander->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(RobustnessTests, BodiesLeavingTheFarBoundSleepAndAreReportedOnce) {
    Physics::SetWorldBoundsExtent(100);
    SceneObject* rocket = Ball("Rocket", {0, 0, 0});
    auto* rb = rocket->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({500, 0, 0});
    LogCapture log;
    // At 500 units a second the ball covers the 100 units to the bound in 0.2 seconds, and no
    // gravity bends its path.
    Frames(30);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Rocket"));
    EXPECT_TRUE(rb->IsSleeping());
    // The 20 units beyond the bound leave room for overshoot, as the ball may cross the bound
    // partway through a step. They equal 0.04 seconds of flight.
    EXPECT_LT(rocket->transform()->position().x, 120.f);
    EXPECT_EQ(rb->velocity(), Vector3::zero());
}

TEST_F(RobustnessTests, BadMeshesAreRefusedAndKeepThePreviousShape) {
    SceneObject* floor = SceneObject::Create("Floor");
    auto* mesh = floor->AddComponent<MeshCollider>();
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {0, 0, 5}}, {0, 2, 1});
    LogCapture log;
    // Four different faults: an index of 7 with two vertices, a NaN vertex, two indices where a
    // triangle needs three, and an infinite vertex.
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    mesh->SetMesh({{0, NAN, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1});
    mesh->SetMesh(CollisionMesh{{{0, 0, 0}, {INFINITY, 0, 0}, {0, 0, 1}}, {0, 1, 2}});  // into its own copy
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
    EXPECT_EQ(mesh->sharedMesh()->vertices.size(), 3u);
    // The ray goes down through the inside of the first triangle, so its collision shape is still
    // in the world and not just its stored vertices.
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}));
}

} // namespace

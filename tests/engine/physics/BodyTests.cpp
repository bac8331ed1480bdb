/*
 * Builds small scenes with the helpers of PhysicsFixture, runs them for a number of frames and
 * checks where the bodies ended up and how fast they move. Components are set up first, Frames
 * then lets the physics step, and the assertions read the body, its transform or a ray cast. A
 * default frame runs one step of 0.02 s; shorter frames fall between steps, which is how the
 * interpolation tests tell the shown pose from the simulated one. ASSERT guards conditions without
 * which the rest of a test would prove nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"

using namespace engine;

namespace {

// TEST_F derives a class from this one for each test. A lambda in such a test may not reach a
// protected member through a BodyTests reference, so Ball has to be public here.
class BodyTests : public PhysicsFixture {
public:
    using PhysicsFixture::Ball;  // for the stirs of a table of cases
};

TEST_F(BodyTests, ForceModesGiveTheUsualVelocityChanges) {
    Physics::SetGravity(Vector3::zero());
    struct Case {
        ForceMode mode;
        float expectedVx;  // after one 0.02 s step, 2 kg body, vector (10, 0, 0)
    };
    // Force and Impulse divide by the mass, Force and Acceleration scale with the step length: the
    // expected speeds are 0.1, 0.2, 5 and 10.
    const Case cases[] = {{ForceMode::Force, 10.f / 2 * 0.02f},
                          {ForceMode::Acceleration, 10.f * 0.02f},
                          {ForceMode::Impulse, 10.f / 2},
                          {ForceMode::VelocityChange, 10.f}};
    int i = 0;
    for (const Case& k : cases) {
        // The 5 m spacing matters because the earlier balls stay in the scene and keep drifting
        // while later cases run.
        SceneObject* b = Ball("B", {5.f * i++, 0, 0}, 0.5f, 2);
        auto* rb = b->GetComponent<Rigidbody>();
        rb->SetAngularDrag(0);
        rb->AddForce({10, 0, 0}, k.mode);
        Frames(1);
        EXPECT_NEAR(rb->velocity().x, k.expectedVx, 1e-4f) << static_cast<int>(k.mode);
    }
}

TEST_F(BodyTests, DragSlowsAndGravityCanBeSwitchedOff) {
    SceneObject* a = Ball("A", {0, 0, 0});
    SceneObject* b = Ball("B", {5, 0, 0});
    auto* ra = a->GetComponent<Rigidbody>();
    auto* rb = b->GetComponent<Rigidbody>();
    ra->SetUseGravity(false);
    rb->SetUseGravity(false);
    ra->SetVelocity({1, 0, 0});
    rb->SetVelocity({1, 0, 0});
    rb->SetDrag(5);
    Frames(1);
    EXPECT_NEAR(ra->velocity().x, 1.f, 1e-5f);
    // Drag divides the speed: 1 / 1.1 = 0.909. Multiplying by 1 - 0.1 instead would give 0.9,
    // which is outside the tolerance.
    EXPECT_NEAR(rb->velocity().x, 1.f / (1 + 0.02f * 5), 1e-3f);
    EXPECT_EQ(ra->velocity().y, 0.f);
}

TEST_F(BodyTests, ExplosionPushesAwayFallingOffWithDistanceAndLifts) {
    Physics::SetGravity(Vector3::zero());
    SceneObject* near = Ball("Near", {2, 0, 0});
    SceneObject* far = Ball("Far", {5, 0, 0});
    // The nearest point of this ball is 11.5 m from the blast, beyond the radius of 10, so it must
    // stay exactly at rest.
    SceneObject* outside = Ball("Outside", {0, 0, 12});
    for (SceneObject* o : {near, far, outside})
        o->GetComponent<Rigidbody>()->AddExplosionForce(10, {0, 0, 0}, 10, 0, ForceMode::Impulse);
    SceneObject* lifted = Ball("Lifted", {0, 0, -2});
    lifted->GetComponent<Rigidbody>()->AddExplosionForce(10, {0, 0, 0}, 0, 2, ForceMode::Impulse);
    Frames(1);
    const Vector3 vn = near->GetComponent<Rigidbody>()->velocity();
    const Vector3 vf = far->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(vn.x, 0.f);
    // The push falls off linearly: the near ball's surface is 1.5 m away and gets 8.5 of the 10,
    // the far one's is 4.5 m away and gets 5.5.
    EXPECT_NEAR(vn.x, 10.f * (1 - 1.5f / 10), 0.05f);  // distance measured to the nearest point of the body
    EXPECT_NEAR(vf.x, 10.f * (1 - 4.5f / 10), 0.05f);
    EXPECT_EQ(outside->GetComponent<Rigidbody>()->velocity(), Vector3::zero());
    const Vector3 vl = lifted->GetComponent<Rigidbody>()->velocity();
    // Seen from the lowered centre (0, -2, 0) the ball lies as far up as it lies back, so the push
    // of 10 splits into about 7.07 up and 7.07 towards negative z.
    EXPECT_GT(vl.y, 1.f);  // upwards modifier: the blast centre sits 2 m lower
    EXPECT_LT(vl.z, 0.f);
    EXPECT_NEAR(vl.magnitude(), 10.f, 0.05f);  // radius 0: full force
}

TEST_F(BodyTests, SleepWakeAndSettlingAsleep) {
    Ground();
    SceneObject* box = Box("Box", {0, 0.5f, 0});
    auto* rb = box->GetComponent<Rigidbody>();
    // Four seconds, enough for the resting box to fall asleep by itself.
    Frames(200);
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    // Waking takes effect at once, with no step in between.
    EXPECT_FALSE(rb->IsSleeping());
    SceneObject* floater = Ball("Floater", {5, 5, 0});
    // A sleeping body gets no gravity, so it hangs in mid-air at exactly its starting height until
    // it is woken.
    floater->GetComponent<Rigidbody>()->Sleep();
    Frames(10);
    EXPECT_EQ(floater->transform()->position().y, 5.f);
    floater->GetComponent<Rigidbody>()->WakeUp();
    Frames(10);
    EXPECT_LT(floater->transform()->position().y, 5.f);
}

TEST_F(BodyTests, SettingTheTransformTeleportsTheBody) {
    Ground();
    SceneObject* box = Box("Box", {0, 0.5f, 0});
    auto* rb = box->GetComponent<Rigidbody>();
    Frames(5);
    // The transform is written directly here and the body takes the pose over in the next step.
    box->transform()->SetPosition({10, 3, 0});
    box->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Frames(1);
    EXPECT_NEAR(rb->position().x, 10.f, 1e-4f);
    // The step that takes the new pose also applies gravity, so the box is a few millimetres below
    // 3. The lower bound shows that it did not fall or get thrown any further.
    EXPECT_LT(rb->position().y, 3.f);
    EXPECT_GT(rb->position().y, 2.9f);
    EXPECT_NEAR(Quaternion::Angle(rb->rotation(), Quaternion::Euler(0, 90, 0)), 0.f, 0.1f);
    rb->SetPosition({-4, 2, 0});
    EXPECT_EQ(rb->position(), Vector3(-4, 2, 0));  // at once, before the next step
    EXPECT_EQ(box->transform()->position(), Vector3(-4, 2, 0));
    // A parent moved by code carries its child bodies along.
    SceneObject* holder = SceneObject::Create("Holder");
    SceneObject* child = Ball("Child", {0, 5, 0});
    // Parenting keeps the world position, and the holder stands at the origin. Moving the holder
    // by 7 along z therefore has to change the child's z and leave its height of 5 alone.
    child->transform()->SetParent(holder->transform());
    child->GetComponent<Rigidbody>()->SetUseGravity(false);
    Frames(1);
    holder->transform()->SetPosition({0, 0, 7});
    Frames(1);
    EXPECT_NEAR(child->GetComponent<Rigidbody>()->position().z, 7.f, 1e-4f);
    EXPECT_NEAR(child->transform()->position().y, 5.f, 1e-4f);
}

TEST_F(BodyTests, KinematicBodiesFollowMovesAndPushDynamicOnes) {
    Ground();
    SceneObject* pusher = Box("Pusher", {-2, 0.5f, 0}, 1, {1, 1, 3});
    auto* kin = pusher->GetComponent<Rigidbody>();
    kin->SetIsKinematic(true);
    SceneObject* crate = Box("Crate", {0, 0.5f, 0}, 1);
    auto* onCrate = crate->AddComponent<ContactRecorder>();
    for (int i = 0; i < 100; ++i) {
        // Each target builds on the position reached in the step before, so there must be one step
        // per call. A hundred moves of 0.04 m take the pusher from x = -2 to x = 2.
        kin->MovePosition(kin->position() + Vector3(0.04f, 0, 0));
        Frames(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 2.f, 1e-3f);
    EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-4f);  // no gravity on kinematic bodies
    // The pusher's front face ends at x = 2.5, so a crate it had passed through would be left far
    // behind this bound.
    EXPECT_GT(crate->transform()->position().x, 2.4f);            // shoved ahead
    EXPECT_NE(std::find(onCrate->log.begin(), onCrate->log.end(), "enter:Pusher"), onCrate->log.end());
}

TEST_F(BodyTests, AKinematicBodyMovedIntoASleepingOneWakesItAndShovesIt) {
    Ground();
    SceneObject* crate = Box("Crate", {0, 0.5f, 0});
    auto* rb = crate->GetComponent<Rigidbody>();
    SceneObject* pusher = Box("Pusher", {-3, 0.5f, 0}, 1, {1, 1, 3});
    auto* kin = pusher->GetComponent<Rigidbody>();
    kin->SetIsKinematic(true);
    Frames(200);
    // If the crate were still awake, the rest would not show that contact wakes it.
    ASSERT_TRUE(rb->IsSleeping());
    // The pusher's front starts at x = -2.5 and the crate's near face is at -0.5, so about fifty
    // frames pass before they touch. The crate sleeps through these and must be woken by the
    // contact itself.
    for (int i = 0; i < 100; ++i) {
        kin->MovePosition(kin->position() + Vector3(0.04f, 0, 0));
        Frames(1);
    }
    EXPECT_GT(crate->transform()->position().x, 1.2f);  // shoved along (the pusher's front ends at x = 1.5)
}

TEST_F(BodyTests, BodiesCollidersAndJointsAddedAndRemovedAtRunTime) {
    // A car body with a loose panel collider: the panel first belongs to the body...
    Ground();
    SceneObject* car = Box("Car", {0, 0.5f, 0}, 100, {2, 1, 4});
    SceneObject* panel = SceneObject::Create("Door", car->transform());
    // The panel is 0.1 m thick and spans x = 1.05 to 1.15, which keeps it clear of the car's side
    // at x = 1.
    panel->transform()->SetLocalPosition({1.1f, 0, 0});
    panel->AddComponent<BoxCollider>()->SetSize({0.1f, 0.8f, 1.5f});
    Frames(20);
    // A collider without a body of its own belongs to the nearest body above it in the hierarchy,
    // here the car's.
    EXPECT_EQ(panel->GetComponent<Collider>()->attachedRigidbody(), car->GetComponent<Rigidbody>());
    // ...then gains its own body and a hinge to the car and swings loose...
    auto* rb = panel->AddComponent<Rigidbody>();
    rb->SetMass(35);
    auto* j = panel->AddComponent<ConfigurableJoint>();
    j->connectedBody = car->GetComponent<Rigidbody>();
    // The panel is 1.5 m long, so this anchor puts the hinge on its front edge. The axis points
    // up, and with the other motions locked the panel can do nothing but swing between -70 and 0
    // degrees.
    j->anchor = {0, 0, 0.75f};
    j->axis = {0, 1, 0};
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->angularXMotion = ConfigurableJointMotion::Limited;
    j->lowAngularXLimit.limit = -70;
    j->highAngularXLimit.limit = 0;
    j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
    Frames(2);
    EXPECT_EQ(panel->GetComponent<Collider>()->attachedRigidbody(), rb);
    // The car and the panel count; the ground has no body and does not.
    EXPECT_EQ(World().bodyCount(), 2);
    EXPECT_EQ(World().jointCount(), 1);
    // The push acts at the panel's centre, 0.75 m behind the hinge, so it turns the panel outwards
    // instead of pulling it straight off.
    rb->AddForce({30, 0, 0}, ForceMode::VelocityChange);
    Frames(50);
    // The hinge is one point expressed in two spaces. The distance between its two world positions
    // shows how far the joint has been pulled apart.
    const float hingeGap = (panel->transform()->TransformPoint({0, 0, 0.75f}) - car->transform()->TransformPoint(j->connectedAnchor)).magnitude();
    EXPECT_LT(hingeGap, 0.02f);
    // The angle is measured against the car, so it stays right even if the swing turns the car a
    // little. The upper bound leaves 2 degrees of give beyond the limit of 70.
    const float opened = Quaternion::Angle(car->transform()->rotation(), panel->transform()->rotation());
    EXPECT_GT(opened, 30.f);
    EXPECT_LT(opened, 72.f);
    // ...and tears off: the joint goes, the panel falls free.
    SceneObject::Destroy(j);
    // The joint leaves the world when a frame runs, so it is counted after one.
    Frames(1);
    EXPECT_EQ(World().jointCount(), 0);
    panel->transform()->SetParent(nullptr);
    Frames(100);
    // Its centre started at 0.5. Even standing upright on the ground, the 0.8 m high panel would
    // have it at 0.4.
    EXPECT_LT(panel->transform()->position().y, 0.5f);
    // Removing a body turns its colliders static where they stand.
    SceneObject::Destroy(car->GetComponent<Rigidbody>());
    Frames(1);
    EXPECT_EQ(car->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}));
}

TEST_F(BodyTests, InterpolationShowsPosesBetweenStepsWithoutDisturbingThePhysics) {
    SceneObject* plain = Ball("Plain", {0, 10, 0});
    SceneObject* smooth = Ball("Smooth", {3, 10, 0});
    auto* rb = smooth->GetComponent<Rigidbody>();
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    Frames(10);
    // Frames of half a step: every other frame runs no step; the smooth body shows the midpoint.
    Frames(1, 0.01);
    Frames(1, 0.01);
    // The second half frame has just run a step. The body holds the newest pose while the
    // transform still shows the one before, because interpolation trails the physics by up to a
    // step.
    const float physicsY = rb->position().y;
    const float shownPrevious = smooth->transform()->position().y;
    Frames(1, 0.01);  // no step: half way between the last two steps
    const float shownHalf = smooth->transform()->position().y;
    EXPECT_EQ(rb->position().y, physicsY);  // physics untouched
    // The ball is falling, so the half-way pose lies below the previous one and above the newest.
    EXPECT_LT(shownHalf, shownPrevious);
    EXPECT_GT(shownHalf, physicsY);
    EXPECT_EQ(plain->transform()->position().y, plain->GetComponent<Rigidbody>()->position().y);
    // Both bodies still fall exactly alike.
    Frames(30, 0.013);
    // Exact equality is intended: a shown pose that leaked back into the simulation would make the
    // two falls differ.
    EXPECT_EQ(plain->GetComponent<Rigidbody>()->position().y, rb->position().y);
    EXPECT_EQ(plain->GetComponent<Rigidbody>()->velocity().y, rb->velocity().y);
}

TEST_F(BodyTests, AnInterpolatedBodySwitchedOffBetweenStepsLeavesTheNextFrameSound) {
    SceneObject* a = Ball("A", {0, 10, 0});
    SceneObject* b = Ball("B", {3, 10, 0});
    for (SceneObject* o : {a, b}) o->GetComponent<Rigidbody>()->SetInterpolation(RigidbodyInterpolation::Interpolate);
    Frames(3);
    // One of two interpolated bodies drops out while its transform may show an in-between pose.
    // The other must keep falling, and this one must carry on once it is switched on again.
    a->SetActive(false);  // after the step, before the next frame begins
    Frames(3);
    EXPECT_LT(b->transform()->position().y, 10.0f);
    a->SetActive(true);
    Frames(3);
    EXPECT_LT(a->transform()->position().y, 10.0f);
}

TEST_F(BodyTests, ASleepingBodyUnderAMovingInterpolatedParentStaysWherePhysicsHasIt) {
    SceneObject* carrier = Ball("Carrier", {0, 10, 0});
    auto* parent = carrier->GetComponent<Rigidbody>();
    parent->SetInterpolation(RigidbodyInterpolation::Interpolate);
    parent->SetUseGravity(false);
    SceneObject* rider = Ball("Rider", {0, 12, 0});
    // As a child transform the rider would be carried along whenever the carrier's transform is
    // written, including for shown poses. A parent moved by physics must not drag a sleeping child
    // body with it.
    rider->transform()->SetParent(carrier->transform());
    auto* child = rider->GetComponent<Rigidbody>();
    child->SetInterpolation(RigidbodyInterpolation::Interpolate);
    child->SetUseGravity(false);
    Frames(2);
    child->Sleep();
    parent->SetVelocity({5, 0, 0});
    Frames(2);
    ASSERT_TRUE(child->IsSleeping());
    // Taken after the carrier has begun to move, so that any drift in the frames below shows up
    // against it.
    const Vector3 at = child->position();
    for (int i = 0; i < 12; ++i) {
        Frames(1, 0.013);  // steps and frames out of phase: poses shown between steps
        EXPECT_TRUE(child->IsSleeping());
        EXPECT_LT(Vector3::Distance(rider->transform()->position(), at), 1e-4f) << "frame " << i;
    }
    // Makes sure that the carrier really moved. At 5 m/s it covers about 0.9 m in the steps run
    // since it was set going.
    EXPECT_GT(carrier->transform()->position().x, 0.5f);
    EXPECT_EQ(child->position(), at);
}

// Bodies that sleep where they stopped are left out of the passes after the step; whatever
// stirs one again must bring it back: it is stepped, and its transform shows where it is. Each
// case stands 40 m further along, among the sleepers of the cases before it.
TEST_F(BodyTests, ASleepingBodyStirredAmongSleepersIsSteppedAndShownAgain) {
    // A case gives the disturbance and the direction it should send the body in. The travel is
    // measured along that direction, so falling or sliding sideways does not count towards it.
    struct Case {
        const char* name;
        std::function<void(BodyTests&, SceneObject*, const Vector3&)> stir;  // the body, its place
        Vector3 direction;  // where the body must have gone
    };
    const Case cases[] = {
        {"hit by a ball added while all sleep",
         [](BodyTests& t, SceneObject*, const Vector3& at) {
             // The gap between ball and box is 1.5 - 0.3 - 0.5 = 0.7 m. At 8 m/s it closes in
             // about 0.09 s, well within the 0.156 s that follow the stir.
             t.Ball("Shot", at + Vector3(1.5f, 0, 0), 0.3f, 5)->GetComponent<Rigidbody>()->SetVelocity({-8, 0, 0});
         },
         {-1, 0, 0}},
        {"teleported by its transform",
         [](BodyTests&, SceneObject* o, const Vector3& at) { o->transform()->SetPosition(at + Vector3(0, 2.5f, 0)); },
         {0, 1, 0}},
        {"switched off, moved and on",
         [](BodyTests&, SceneObject* o, const Vector3& at) {
             // The move happens while the body is out of the simulation, so switching it on again
             // must pick up the new place and not the one it slept at.
             o->SetActive(false);
             o->transform()->SetPosition(at + Vector3(0, 0, 2));
             o->SetActive(true);
         },
         {0, 0, 1}},
        {"made kinematic and moved",
         [](BodyTests&, SceneObject* o, const Vector3& at) {
             auto* rb = o->GetComponent<Rigidbody>();
             // Turning kinematic also keeps gravity from pulling the body down again after the
             // move.
             rb->SetIsKinematic(true);
             rb->MovePosition(at + Vector3(0, 1.5f, 0));
         },
         {0, 1, 0}},
        {"given a velocity",
         [](BodyTests&, SceneObject* o, const Vector3&) { o->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0}); },
         {1, 0, 0}},
        {"pushed",
         [](BodyTests&, SceneObject* o, const Vector3&) { o->GetComponent<Rigidbody>()->AddForce({0, 0, -200}); },
         {0, 0, -1}},
    };
    // The ground reaches from x = -50 to 350 with its top at y = 0, which covers the six cases
    // standing at x = 0 to 200.
    Ground({400, 1, 40}, {150, -0.5f, 0});
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneObject*> sleepers;
        // The sleepers lie in a row 5 m to the side, out of the way of the ball and of every move
        // the subject makes.
        for (int i = 0; i < 4; ++i) sleepers.push_back(Box("Sleeper", {x - 6.f + 3.f * static_cast<float>(i), 0.5f, 5}));
        const Vector3 at(x, 0.5f, 0);
        SceneObject* subject = Box("Subject", at);
        x += 40;
        for (SceneObject* o : sleepers) o->GetComponent<Rigidbody>()->SetInterpolation(RigidbodyInterpolation::Interpolate);
        auto* rb = subject->GetComponent<Rigidbody>();
        rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
        Frames(150);
        // A failed ASSERT leaves the whole test, so the later cases do not run either.
        for (SceneObject* o : sleepers) ASSERT_TRUE(o->GetComponent<Rigidbody>()->IsSleeping());
        ASSERT_TRUE(rb->IsSleeping());
        // Five frames of 0.013 s make three steps and 0.005 s over, so in the first case the stir
        // comes between two steps.
        Frames(5, 0.013);
        const Vector3 start = rb->position();
        std::vector<Vector3> rests;
        // The shown positions are kept, not those of the bodies, because the sleepers' transforms
        // must come out unchanged to the last bit.
        for (SceneObject* o : sleepers) rests.push_back(o->transform()->position());

        c.stir(*this, subject, at);
        Frames(12, 0.013);  // steps and frames out of phase: interpolated poses shown between steps
        EXPECT_GT(Vector3::Dot(rb->position() - start, c.direction), 0.3f);
        // The transform may trail the body by up to one step. At 0.02 s a step, 0.15 m allows for
        // speeds up to 7.5 m/s; a transform that was left behind would be further off.
        EXPECT_LT(Vector3::Distance(subject->transform()->position(), rb->position()), 0.15f);
        Frames(1, 0.02);
        EXPECT_LT(Vector3::Distance(subject->transform()->position(), rb->position()), 0.15f);
        for (std::size_t i = 0; i < sleepers.size(); ++i) {
            EXPECT_TRUE(sleepers[i]->GetComponent<Rigidbody>()->IsSleeping());
            EXPECT_EQ(sleepers[i]->transform()->position(), rests[i]);
        }
    }
}

TEST_F(BodyTests, MeshCollidersConvexAndNotAndRebuiltWhenSetAgain) {
    SceneObject* floor = SceneObject::Create("Floor");
    auto* mesh = floor->AddComponent<MeshCollider>();
    // Both triangles are wound so that the cross product of their first and second edge points up,
    // towards the falling rock.
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    // A convex tetrahedron body falls onto the flat floor.
    SceneObject* rock = SceneObject::Create("Rock");
    rock->transform()->SetPosition({0, 2, 0});
    auto* hull = rock->AddComponent<MeshCollider>();
    hull->SetConvex(true);
    // The base of the tetrahedron lies at local y = 0, so the height of the resting rock's origin
    // is the height of the floor.
    hull->SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 0.8f, 0}}, {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0});
    rock->AddComponent<Rigidbody>();
    Frames(100);
    EXPECT_NEAR(rock->transform()->position().y, 0.f, 0.03f);
    // Raising the floor's mesh lifts what rests on it.
    mesh->SetMesh({{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    // The ray comes down 3 m off centre to miss the rock. No frame has run since SetMesh, so the
    // query must already see the new floor.
    ASSERT_TRUE(Physics::Raycast({3, 5, 3}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.f, 1e-3f);
}

TEST_F(BodyTests, AConvexChildTakesANewMeshOfAsManyPointsOrOfAnotherCount) {
    // A floating body of two children: a box and a convex hull above it.
    SceneObject* car = SceneObject::Create("Car");
    SceneObject* core = SceneObject::Create("Core", car->transform());
    core->AddComponent<BoxCollider>()->SetSize({1, 0.2f, 1});
    SceneObject* top = SceneObject::Create("Top", car->transform());
    auto* hull = top->AddComponent<MeshCollider>();
    hull->SetConvex(true);
    // A convex hull needs no triangles; its points are enough.
    hull->SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 0.8f, 0}}, {});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Frames(2);
    RaycastHit hit;
    // The rays start from the car's current position because it flies along x at 1 m/s, and they
    // come down on the tip of the hull at its centre.
    const Vector3 above = car->transform()->position() + Vector3(0, 5, 0);
    ASSERT_TRUE(Physics::Raycast(above, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.8f, 0.02f);

    // The same four points, higher: the hull moves its points, the body flies on.
    hull->SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 1.5f, 0}}, {});
    ASSERT_TRUE(Physics::Raycast(car->transform()->position() + Vector3(0, 5, 0), {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 0.02f);
    // The box's top is at only 0.1, so this and the height together show that the ray met the
    // reshaped hull.
    EXPECT_EQ(hit.collider.get(), hull);
    Frames(1);
    // Changing a child's shape must not rebuild the body in a way that loses its velocity.
    EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);

    // Another count of points: built anew.
    hull->SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 0.4f, 0}}, {});
    ASSERT_TRUE(Physics::Raycast(car->transform()->position() + Vector3(0, 5, 0), {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.4f, 0.02f);
    // No mesh: the box is all there is.
    hull->ClearMesh();
    ASSERT_TRUE(Physics::Raycast(car->transform()->position() + Vector3(0, 5, 0), {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.get(), core->GetComponent<BoxCollider>());
}

} // namespace

namespace {

TEST_F(BodyTests, MaterialsSetBounceAndFrictionAndNameTheSurface) {
    Ground({40, 1, 40});
    auto rubber = std::make_shared<PhysicMaterial>("Rubber");
    // Bounciness scales the speed, so the height goes with its square: a fall of 2.5 m comes back
    // up about 0.81 * 2.5 = 2 m. Maximum lets the rubber decide whatever the ground's own value
    // is.
    rubber->bounciness = 0.9f;
    rubber->bounceCombine = PhysicMaterialCombine::Maximum;
    auto ice = std::make_shared<PhysicMaterial>("Ice");
    // With Minimum a zero on either side wins, so the ice slides on ground that holds the other
    // box.
    ice->dynamicFriction = ice->staticFriction = 0;
    ice->frictionCombine = PhysicMaterialCombine::Minimum;
    SceneObject* bouncy = Ball("Bouncy", {0, 3, 0});
    bouncy->GetComponent<Collider>()->SetSharedMaterial(rubber);
    SceneObject* dull = Ball("Dull", {3, 3, 0});
    SceneObject* slider = Box("Slider", {-5, 0.5f, 0});
    slider->GetComponent<Collider>()->SetSharedMaterial(ice);
    SceneObject* sticker = Box("Sticker", {-5, 0.5f, 5});
    // The recorder is added before the first frame, otherwise it would miss the boxes' first
    // contact.
    auto* onGround = SceneObject::Find("Ground")->AddComponent<ContactRecorder>();
    // Lets the boxes settle on the ground before they are set sliding.
    Frames(3);
    slider->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    sticker->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    float bouncyPeak = 0;
    bool bouncyLanded = false;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        const float y = bouncy->transform()->position().y;
        if (y < 0.6f) bouncyLanded = true;
        // The peak counts from the landing on, as the starting height of 3 would beat any bounce.
        if (bouncyLanded) bouncyPeak = std::max(bouncyPeak, y);
    }
    EXPECT_GT(bouncyPeak, 1.5f);  // bounced back up most of the way
    EXPECT_LT(dull->transform()->position().y, 0.55f);
    EXPECT_NEAR(slider->GetComponent<Rigidbody>()->velocity().x, 3.f, 0.05f);  // ice: no friction
    EXPECT_LT(sticker->GetComponent<Rigidbody>()->velocity().x, 0.1f);
    bool sawIce = false;
    for (const auto& e : onGround->log) sawIce = sawIce || e == "enter:Slider";
    EXPECT_TRUE(sawIce);
    EXPECT_EQ(slider->GetComponent<Collider>()->materialName(), "Ice");
}

TEST_F(BodyTests, CopiesCarryBodiesCollidersAndJointsWithReferencesToTheCopy) {
    SceneObject* car = Box("Car", {0, 5, 0}, 1200, {2, 1, 4});
    car->GetComponent<Rigidbody>()->SetDrag(0.1f);
    // A kinematic car stays at y = 5, which gives the nodes a fixed place to hang from.
    car->GetComponent<Rigidbody>()->SetIsKinematic(true);
    SceneObject* node = Ball("Node", {0, 5, 1.5f}, 0.2f, 3);
    node->transform()->SetParent(car->transform());
    node->GetComponent<Rigidbody>()->SetInterpolation(RigidbodyInterpolation::Interpolate);
    auto* j = node->AddComponent<ConfigurableJoint>();
    j->connectedBody = car->GetComponent<Rigidbody>();
    // Keeps the anchor set below from being worked out anew, so the copy can be compared with it
    // exactly.
    j->autoConfigureConnectedAnchor = false;
    j->connectedAnchor = {0, 0, 1.5f};
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->connectedMassScale = 7;
    // The copy is made before any frame has run, so it has to work from the components' settings
    // alone.
    SceneObject* copy = SceneObject::Instantiate(*car, Vector3(10, 5, 0), Quaternion::identity());
    Frames(20);
    auto* copyBody = copy->GetComponent<Rigidbody>();
    EXPECT_EQ(copyBody->mass(), 1200.f);
    EXPECT_EQ(copyBody->drag(), 0.1f);
    EXPECT_TRUE(copyBody->isKinematic());
    EXPECT_EQ(copy->GetComponent<BoxCollider>()->size(), Vector3(2, 1, 4));
    SceneObject* copyNode = copy->transform()->GetChild(0)->gameObject();
    auto* cj = copyNode->GetComponent<ConfigurableJoint>();
    ASSERT_NE(cj, nullptr);
    // A reference inside the copied tree must lead to the copy's own body. Left on the original
    // car, the joint would pull the node 10 m away, which the distance check below would show.
    EXPECT_EQ(cj->connectedBody.get(), copyBody);
    EXPECT_EQ(cj->connectedMassScale, 7.f);
    EXPECT_EQ(cj->connectedAnchor, Vector3(0, 0, 1.5f));
    EXPECT_EQ(copyNode->GetComponent<Rigidbody>()->interpolation(), RigidbodyInterpolation::Interpolate);
    // The copy's node hangs on the copy's body.
    EXPECT_NEAR((copyNode->transform()->position() - Vector3(10, 5, 1.5f)).magnitude(), 0.f, 0.01f);
    // One joint belongs to the original and one to the copy.
    EXPECT_EQ(World().jointCount(), 2);
}

} // namespace

namespace {

TEST_F(BodyTests, ChildCollidersMovedWithinTheirBodyCollideWhereTheyNowAre) {
    Physics::SetGravity(Vector3::zero());
    SceneObject* car = Box("Car", {0, 0, 0}, 100, {2, 1, 4});
    SceneObject* node = SceneObject::Create("Node", car->transform());
    node->transform()->SetLocalPosition({0, 0, 2.2f});
    // The sphere reaches from z = 2.0 to 2.4, just beyond the car's end at z = 2, so a ray at z =
    // 2.2 can meet nothing but the node.
    node->AddComponent<SphereCollider>()->SetRadius(0.2f);
    Frames(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 2.2f}, {0, -1, 0}, hit));
    // The hit names the child that owns the collider, although the body belongs to the car.
    EXPECT_EQ(hit.collider->gameObject(), node);
    // Pushed in and out again, as a clamped node is every step.
    for (int i = 0; i < 5; ++i) {
        // At x = 1.5 the sphere stays beside the car, whose side is at x = 1, while z goes from
        // 2.2 to 1.8 in five moves.
        node->transform()->SetLocalPosition({1.5f, 0, 2.2f - 0.1f * i});
        Frames(1);
    }
    ASSERT_TRUE(Physics::Raycast({1.5f, 5, 1.8f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), node);
    EXPECT_NEAR(hit.point.y, 0.2f, 1e-3f);
    // There is no ground in this scene, so a hit here could only come from a shape left at the
    // node's first place.
    EXPECT_FALSE(Physics::Raycast({0, 5, 2.2f}, {0, -1, 0}));
    EXPECT_NEAR(car->transform()->position().magnitude(), 0.f, 1e-4f);  // the body itself did not move
}

} // namespace

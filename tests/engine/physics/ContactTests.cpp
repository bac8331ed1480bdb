/*
 * Drives the physics world through Frames and checks what collisions and triggers do to bodies and
 * what they report to components. A typical test builds a small scene with the fixture's helpers,
 * attaches a ContactRecorder or PointLedger, steps the world, then compares positions, callback
 * counts and records with values worked out from the geometry. One frame advances one physics step
 * of 0.02 s, which the expected counts, fall distances and impulses rely on. Layer and pair
 * filters are set through the static Physics calls, so they are shared state rather than part of
 * an object.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"

#include <map>

using namespace engine;

ENGINE_REGISTER(ContactRecorder) {}

// Checks every record it receives against itself: each point names the record's own pair.
class PointLedger : public engine::Component {
    ENGINE_COMPONENT(PointLedger, engine::Component)
public:
    // Both totals run over the component's whole life. A point counts as stray if either of its
    // two colliders differs from the record's, so a swapped pair counts too.
    int records = 0, strayPoints = 0;
    std::vector<std::pair<std::string, int>> lastStep;  // (other object, points) per stay record

    // Runs once per touching pair, so several calls share a frame. The frame number tells where
    // one step's batch ends and the next begins.
    void OnCollisionStay(const engine::Collision& c) override {
        ++records;
        for (const engine::ContactPoint& p : c.contacts)
            if (p.thisCollider.get() != c.thisCollider.get() || p.otherCollider.get() != c.collider.get()) ++strayPoints;
        // The clear must come before the append, or the frame's first record would be lost. If a
        // frame brings no stay record, the list keeps the batch of the last frame that did.
        if (engine::Time::frameCount() != frame_) lastStep.clear();
        frame_ = engine::Time::frameCount();
        lastStep.emplace_back(c.gameObject ? c.gameObject->name : "?", c.contactCount());
    }

private:
    // -1 makes the first record count as a new frame, which merely clears a list that is still
    // empty.
    std::int64_t frame_ = -1;
};
ENGINE_REGISTER(PointLedger) {}

namespace {

class ContactTests : public PhysicsFixture {};

TEST_F(ContactTests, BoxFallsUnderGravityAndRestsOnTheGround) {
    Ground();
    SceneObject* box = Box("Box", {0, 3, 0}, 2);
    // Ten steps are 0.2 s of free fall, about -1.96 m/s, so the -1 bound leaves room. The 2.5 m
    // drop takes about 0.7 s, and the 150 steps after it let the box settle.
    Frames(10);
    EXPECT_LT(box->transform()->position().y, 3.f);
    EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().y, -1.f);
    Frames(150);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->GetComponent<Rigidbody>()->velocity().magnitude(), 0.f, 0.05f);
}

TEST_F(ContactTests, DroppedBoxReportsStartEveryStepPersistenceAndTheRecord) {
    SceneObject* ground = Ground();
    SceneObject* box = Box("Box", {0, 1.2f, 0}, 2);
    auto* onBox = box->AddComponent<ContactRecorder>();
    auto* onGround = ground->AddComponent<ContactRecorder>();
    int stepsUntilEnter = 0;
    // Stepping singly stops the test on the very step of first contact, which the exact counts
    // below need. The 0.7 m drop takes about 19 steps; the cap of 100 turns a missing contact into
    // a failed assertion instead of an endless loop.
    while (onBox->enters == 0 && stepsUntilEnter < 100) {
        Frames(1);
        ++stepsUntilEnter;
    }
    ASSERT_EQ(onBox->enters, 1);
    EXPECT_EQ(onGround->enters, 1);
    // The step that reports the enter gives no stay as well, which is why 20 further steps make
    // exactly 20 stays.
    EXPECT_EQ(onBox->stays, 0);
    Frames(20);
    EXPECT_EQ(onBox->enters, 1);
    EXPECT_EQ(onBox->stays, 20);  // one per step while touching
    EXPECT_EQ(onGround->stays, 20);
    EXPECT_EQ(onBox->exits, 0);

    const Collision& c = onBox->firstEnter;
    EXPECT_EQ(c.gameObject.get(), ground);
    EXPECT_EQ(c.collider.get(), ground->GetComponent<Collider>());
    EXPECT_FALSE(c.rigidbody);  // the ground is static
    EXPECT_EQ(c.thisCollider.get(), box->GetComponent<Collider>());
    // Has to stop the test when it fails: with no contacts the loop below would pass without
    // checking anything.
    ASSERT_GT(c.contactCount(), 0);
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.normal.y, 1.f, 1e-3f);  // from the ground toward the box
        EXPECT_NEAR(p.point.y, 0.f, 0.05f);
        EXPECT_EQ(p.thisCollider.get(), box->GetComponent<Collider>());
        EXPECT_EQ(p.otherCollider.get(), ground->GetComponent<Collider>());
    }
    // Falling 0.7 m: the ground moves up relative to the box, the impulse pushes the box up.
    EXPECT_GT(c.relativeVelocity.y, 2.f);
    EXPECT_GT(c.impulse.y, 0.f);
    // The ground's view is the mirror image.
    const Collision& g = onGround->firstEnter;
    EXPECT_EQ(g.gameObject.get(), box);
    EXPECT_EQ(g.rigidbody.get(), box->GetComponent<Rigidbody>());
    EXPECT_NEAR(g.contacts[0].normal.y, -1.f, 1e-3f);
    // Relative velocity and impulse are seen from the receiver, so the other side gets the same
    // size with the opposite sign.
    EXPECT_NEAR(g.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
    EXPECT_NEAR(g.impulse.y, -c.impulse.y, 1e-3f);
    // Resting: the impulse per step carries the weight (m g dt).
    EXPECT_NEAR(onBox->lastStay.impulse.y, 2 * 9.81f * 0.02f, 0.05f);
}

TEST_F(ContactTests, SphereRollingOffTheBoxEndsItsContactOnce) {
    Ground();
    SceneObject* box = SceneObject::Create("Platform");
    box->transform()->SetPosition({0, 0.5f, 0});
    // The top face lies at 0.5 + 0.5 = 1, so a ball of radius 0.5 placed at y = 1.5 starts in
    // contact with it and has no fall to wait for.
    box->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    auto* onPlatform = box->AddComponent<ContactRecorder>();
    SceneObject* ball = Ball("Ball", {0, 1.5f, 0}, 0.5f);
    auto* onBall = ball->AddComponent<ContactRecorder>();
    Frames(5);
    ASSERT_EQ(onPlatform->enters, 1);
    // At 3 m/s the ball's centre passes the edge at x = 1 after about a third of a second, well
    // within the 100 steps.
    ball->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    Frames(100);
    EXPECT_EQ(onPlatform->enters, 1);
    EXPECT_EQ(onPlatform->exits, 1);
    EXPECT_GT(ball->transform()->position().x, 1.5f);
    // The ball then lands on the ground: platform start, platform end, ground start.
    ASSERT_GE(onBall->log.size(), 3u);
    // The order matters here, not just the counts: the platform's end has to be logged before the
    // ground's start. Stays leave no entry in this log, so the three events are adjacent.
    EXPECT_EQ(onBall->log[0], "enter:Platform");
    EXPECT_EQ(onBall->log[1], "exit:Platform");
    EXPECT_EQ(onBall->log[2], "enter:Ground");
}

TEST_F(ContactTests, EachRecordOfAStepCarriesOnlyItsOwnPairsPoints) {
    // The ground touches a box (a face: several points) and a ball (one point) in the same
    // step; the records it receives one after the other must not mix their points.
    SceneObject* ground = Ground();
    auto* ledger = ground->AddComponent<PointLedger>();
    // All three bodies start with their undersides at y = 0, so they touch the ground from the
    // outset and report in the same steps.
    Box("Crate", {-2, 0.5f, 0}, 2);
    Ball("Ball", {2, 0.5f, 0});
    Box("Small", {0, 0.25f, 3}, 1, {0.5f, 0.5f, 0.5f});
    Frames(20);
    // Checked on the list because the map built next would merge two records of the same name and
    // hide a duplicate.
    ASSERT_EQ(ledger->lastStep.size(), 3u);
    std::map<std::string, int> points(ledger->lastStep.begin(), ledger->lastStep.end());
    // Indexing the map adds a zero for a name that is absent, so a missing record fails these
    // checks as 0 points.
    EXPECT_EQ(points["Ball"], 1);
    EXPECT_GE(points["Crate"], 4);
    EXPECT_GE(points["Small"], 4);
    // Three pairs over 20 steps give at most 60 records. Having more than 30 shows that the stray
    // check really had points to look at.
    EXPECT_GT(ledger->records, 30);
    EXPECT_EQ(ledger->strayPoints, 0);
}

} // namespace

namespace {

TEST_F(ContactTests, ChildCollidersFormOneBodyAndReportToBothObjects) {
    SceneObject* ground = Ground();
    auto* onGround = ground->AddComponent<ContactRecorder>();
    SceneObject* car = SceneObject::Create("Car");
    car->transform()->SetPosition({0, 2, 0});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetMass(100);
    auto* onCar = car->AddComponent<ContactRecorder>();
    SceneObject* bumper = SceneObject::Create("Bumper", car->transform());
    bumper->transform()->SetLocalPosition({0, -0.5f, 1});
    auto* bumperCollider = bumper->AddComponent<BoxCollider>();
    bumperCollider->SetSize({2, 0.5f, 0.5f});
    SceneObject* roof = SceneObject::Create("Roof", car->transform());
    roof->transform()->SetLocalPosition({0, 0.5f, -1});
    roof->AddComponent<BoxCollider>()->SetSize({2, 0.5f, 0.5f});
    auto* onBumper = bumper->AddComponent<ContactRecorder>();
    // Too short to land: the bumper's underside starts at 2 - 0.5 - 0.25 = 1.25 and falls only a
    // few centimetres in three steps.
    Frames(3);
    EXPECT_EQ(bumperCollider->attachedRigidbody(), rb);
    // The ground exists too but has no Rigidbody, so the count covers just the car, with both
    // child boxes in one body.
    EXPECT_EQ(World().bodyCount(), 1);
    EXPECT_NEAR(rb->centerOfMass().y, 0.f, 1e-4f);  // the two equal boxes balance at the origin
    Frames(200);
    // The car rests on its bumper and tips back onto its roof box: both touch the ground.
    EXPECT_GE(onBumper->enters, 1);
    // The car has no collider of its own; its two enters come from the bumper and the roof, passed
    // up to the object that holds the Rigidbody.
    EXPECT_GE(onCar->enters, 2);
    EXPECT_EQ(onBumper->firstEnter.thisCollider.get(), bumperCollider);
    EXPECT_EQ(onBumper->firstEnter.thisRigidbody.get(), rb);
    EXPECT_EQ(onGround->firstEnter.rigidbody.get(), rb);
    // The other object in a record is the one holding the touching collider, here the child, while
    // the rigidbody is the parent's.
    EXPECT_EQ(onGround->firstEnter.gameObject.get(), bumper);
    EXPECT_NEAR(bumper->transform()->localPosition().z, 1.f, 1e-4f);  // children keep their place in the body
}

TEST_F(ContactTests, LayerMatrixAndIgnoredPairsLetBodiesPassThrough) {
    const int sphere = LayerMask::NameToLayer("Sphere");
    ASSERT_GE(sphere, 0);
    SceneObject* ground = Ground();
    auto* onGround = ground->AddComponent<ContactRecorder>();
    Physics::IgnoreLayerCollision(0, sphere);
    // Asks with the layers swapped to show that the setting is symmetric; the pair query below
    // swaps its colliders for the same reason.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(sphere, 0));
    SceneObject* loose = Ball("Loose", {0, 2, 0});
    loose->layer = sphere;
    SceneObject* ignored = Ball("Ignored", {3, 2, 0});
    Physics::IgnoreCollision(ignored->GetComponent<Collider>(), ground->GetComponent<Collider>());
    EXPECT_TRUE(Physics::GetIgnoreCollision(ground->GetComponent<Collider>(), ignored->GetComponent<Collider>()));
    SceneObject* resting = Ball("Resting", {-3, 2, 0});
    Frames(100);
    // Two seconds of free fall end near y = -17, so -3 clearly separates falling through from
    // resting.
    EXPECT_LT(loose->transform()->position().y, -3.f);
    EXPECT_LT(ignored->transform()->position().y, -3.f);
    EXPECT_NEAR(resting->transform()->position().y, 0.5f, 0.02f);
    // A single entry shows that the two filtered balls reported nothing while passing through; the
    // third ball proves that the ground still collides.
    ASSERT_EQ(onGround->log.size(), 1u);
    EXPECT_EQ(onGround->log[0], "enter:Resting");
}

// A body of two overlapping children: a small ball with a wide plate under it. Whichever child
// the ground may touch carries the body; a filtered child passes through while the other holds.
TEST_F(ContactTests, EachChildOfABodyIsFilteredOnItsOwn) {
    const int sphereLayer = LayerMask::NameToLayer("Sphere");
    ASSERT_GE(sphereLayer, 0);
    enum class Cut { None, PlatePair, PlateLayer, BothPairs };
    struct Case {
        const char* name;
        Cut cut;
        float restY;  // body origin at rest; below -3: fell through
    };
    // Rest heights follow from the lowest child that still collides: the plate's underside is 0.35
    // + 0.1 = 0.45 below the body's origin, the ball's is 0.3. The -100 is just a marker below -3
    // that selects the fell-through check.
    const Case cases[] = {
        {"nothing ignored: rests on the plate", Cut::None, 0.45f},
        {"plate and ground ignored: rests on the ball", Cut::PlatePair, 0.3f},
        {"plate on a layer that ignores the ground's: rests on the ball", Cut::PlateLayer, 0.3f},
        {"both children ignored: falls through", Cut::BothPairs, -100.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* ground = Ground();
        Collider* groundCollider = ground->GetComponent<Collider>();
        SceneObject* body = SceneObject::Create("Body");
        body->transform()->SetPosition({0, 1.5f, 0});
        body->AddComponent<Rigidbody>()->SetMass(2);
        SceneObject* ball = SceneObject::Create("Ball", body->transform());
        auto* ballCollider = ball->AddComponent<SphereCollider>();
        ballCollider->SetRadius(0.3f);
        SceneObject* plate = SceneObject::Create("Plate", body->transform());
        plate->transform()->SetLocalPosition({0, -0.35f, 0});  // overlaps the ball: same body, no push
        auto* plateCollider = plate->AddComponent<BoxCollider>();
        plateCollider->SetSize({1, 0.2f, 1});
        if (c.cut == Cut::PlatePair || c.cut == Cut::BothPairs) Physics::IgnoreCollision(plateCollider, groundCollider);
        if (c.cut == Cut::BothPairs) Physics::IgnoreCollision(ballCollider, groundCollider);
        if (c.cut == Cut::PlateLayer) {
            plate->layer = sphereLayer;
            Physics::IgnoreLayerCollision(0, sphereLayer);
        }
        Frames(120);
        const float y = body->transform()->position().y;
        if (c.restY < -3) EXPECT_LT(y, -3.f);
        else EXPECT_NEAR(y, c.restY, 0.03f);
        EXPECT_NEAR(plate->transform()->localPosition().y, -0.35f, 1e-4f);
        // Resting on the ball at 0.3 puts the plate's centre at -0.05 and its underside at -0.15.
        // Lifting the filter must therefore raise the body by 0.15, to 0.45.
        if (c.cut == Cut::PlatePair) {
            // Lifted while the plate is sunk into the ground: it pushes the body back up.
            Physics::IgnoreCollision(plateCollider, groundCollider, false);
            EXPECT_FALSE(Physics::GetIgnoreCollision(groundCollider, plateCollider));
            Frames(150);
            EXPECT_NEAR(body->transform()->position().y, 0.45f, 0.03f);
        }
        // The layer matrix outlives the objects, so the setting would carry over into the
        // following cases. Clearing it where it was not set changes nothing.
        Physics::IgnoreLayerCollision(0, sphereLayer, false);
        SceneObject::Destroy(body);
        SceneObject::Destroy(ground);
        Frames(1);
    }
}

TEST_F(ContactTests, TurningCollisionsBackOnPushesOverlappingBodiesOut) {
    const int sphere = LayerMask::NameToLayer("Sphere");
    SceneObject* ground = Ground();
    Physics::IgnoreLayerCollision(0, sphere);
    SceneObject* byLayer = Ball("ByLayer", {0, 1, 0});
    byLayer->layer = sphere;
    SceneObject* byPair = Ball("ByPair", {3, 1, 0});
    Physics::IgnoreCollision(byPair->GetComponent<Collider>(), ground->GetComponent<Collider>());
    while (byLayer->transform()->position().y > 0.2f) Frames(1);  // sunk into the ground
    // Both balls fell from the same height, so watching one is enough to know that the other is
    // sunk as well. Their centres are still above the surface, at a depth of 0.3 to 0.4, and they
    // are moving down when the filters are lifted.
    byLayer->layer = 0;
    Physics::IgnoreCollision(byPair->GetComponent<Collider>(), ground->GetComponent<Collider>(), false);
    Frames(150);
    EXPECT_NEAR(byLayer->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(byPair->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(ContactTests, TriggersReportEnterStayExitAndPushNothing) {
    SceneObject* volume = SceneObject::Create("Volume");
    volume->transform()->SetPosition({0, 0, 0});
    auto* box = volume->AddComponent<BoxCollider>();
    box->SetSize({4, 2, 4});
    box->SetIsTrigger(true);
    auto* onVolume = volume->AddComponent<ContactRecorder>();
    SceneObject* ball = Ball("Ball", {0, 3, 0}, 0.25f);
    auto* onBall = ball->AddComponent<ContactRecorder>();
    // The volume spans y = -1 to 1, so the ball overlaps it from about 1.25 down to -1.25. It
    // crosses that in roughly 17 steps, enough for more than three stays.
    Frames(100);
    EXPECT_LT(ball->transform()->position().y, -5.f);  // fell straight through
    EXPECT_EQ(onVolume->triggerEnters, 1);
    EXPECT_EQ(onVolume->triggerExits, 1);
    EXPECT_GT(onVolume->triggerStays, 3);
    EXPECT_EQ(onBall->triggerEnters, 1);
    EXPECT_EQ(onBall->triggerExits, 1);
    EXPECT_EQ(onBall->enters, 0);
    EXPECT_EQ(onBall->log.front(), "tenter:Volume");
}

TEST_F(ContactTests, TriggerChildOfABodyReportsWithoutPushing) {
    SceneObject* ground = Ground();
    SceneObject* car = Box("Car", {0, 0.5f, 0}, 10);
    SceneObject* sensor = SceneObject::Create("Sensor", car->transform());
    auto* s = sensor->AddComponent<SphereCollider>();
    s->SetRadius(2);
    s->SetIsTrigger(true);
    auto* onSensor = sensor->AddComponent<ContactRecorder>();
    auto* onCar = car->AddComponent<ContactRecorder>();
    auto* onGround = ground->AddComponent<ContactRecorder>();
    Frames(50);
    // The sensor reaches 1.5 below the ground; if it pushed, the car would be lifted far above
    // 0.5.
    EXPECT_NEAR(car->transform()->position().y, 0.5f, 0.02f);
    // Exactly one, from the ground: the sensor also encloses the car's own box, but children of
    // one body do not trigger each other.
    EXPECT_EQ(onSensor->triggerEnters, 1);
    EXPECT_EQ(onCar->triggerEnters, 1);  // the body's object hears its child's trigger too
    EXPECT_EQ(onGround->triggerEnters, 1);
    EXPECT_EQ(onCar->enters, 1);  // and the box's own contact
    EXPECT_EQ(onSensor->enters, 0);
    EXPECT_NEAR(car->GetComponent<Rigidbody>()->centerOfMass().y, 0.f, 1e-4f);  // triggers carry no mass
}

} // namespace

namespace {

TEST_F(ContactTests, ContinuousDetectionStopsFastBodiesThatDiscreteStepsLetThrough) {
    Physics::SetGravity(Vector3::zero());
    SceneObject* wall = SceneObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, 10});
    wall->AddComponent<BoxCollider>()->SetSize({20, 20, 0.1f});
    SceneObject* discrete = Ball("Discrete", {-3, 0, 0}, 0.1f);
    SceneObject* continuous = Ball("Continuous", {3, 0, 0}, 0.1f);
    continuous->GetComponent<Rigidbody>()->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    // 300 m/s is 6 m a step, so the discrete ball is at z = 6 and then 12, with no step that
    // overlaps the 0.1 m wall at 10. The balls are 6 m apart and both face the wall, so detection
    // mode is the only difference.
    for (SceneObject* o : {discrete, continuous}) o->GetComponent<Rigidbody>()->SetVelocity({0, 0, 300});
    Frames(5);
    EXPECT_GT(discrete->transform()->position().z, 20.f);
    EXPECT_LT(continuous->transform()->position().z, 10.f);
}

TEST_F(ContactTests, DisabledCollidersTakeNoPart) {
    SceneObject* ground = Ground();
    auto* groundCollider = ground->GetComponent<Collider>();
    SceneObject* ball = Ball("Ball", {0, 0.5f, 0});
    Frames(150);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    // Sleep has to be confirmed first, since a sleeping body would hang in place if disabling the
    // ground did not wake it.
    EXPECT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
    groundCollider->SetEnabled(false);  // wakes what rested on it
    // The ray runs at z = 2, clear of the ball, so the ground is all it could hit. No step runs in
    // between: queries must follow the change at once, here and after enabling.
    EXPECT_FALSE(Physics::Raycast({0, 5, 2}, {0, -1, 0}));
    // Thirty steps are 0.6 s, a fall of about 1.8 m from 0.5, which ends just beyond the -1 bound.
    Frames(30);
    EXPECT_LT(ball->transform()->position().y, -1.f);
    groundCollider->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 5, 2}, {0, -1, 0}));
}

} // namespace

// Panels that sway after three steps beyond the sway distance and tear off after three beyond
// the crash distance, with their lamps.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "game/softbody/FollowTargetJoint.h"
#include "game/softbody/FollowTargetJointContainer.h"
#include "packages/ik/FabrikChain.h"
#include "packages/traffic/TrafficVehicle.h"
#include "tests/game/vehicle_parts/PartsFixture.h"

using engine::Vector3;

namespace {
// Pushes a panel's carrying bone out by a chosen distance, one step at a time, and checks when the
// panel sways or tears off and what becomes of its joint, lamps, layer and bone followers. Panels
// and extra components are added before the car is activated, because the parts take their rest
// position and distances at that point. With the default distances a push of 0.2 counts towards
// swaying and 0.3 towards tearing off. A case that needs a loose panel first makes three equal
// pushes in a row.
class Panels : public PartsFixture {};

// One row of the table: the pushes for a new panel and the steps at which something should happen.
// A swayStep of 0 also covers a panel that tears off without having swayed on its own before.
struct SwayCase {
    const char* what;
    std::vector<float> pushes;  // displacement of the carrying bone in each step
    bool mainJoints;            // the panel has further carrying points
    int swayStep;               // step (1-based) in which it sways, 0: never
    int detachStep;             // step in which it tears off, 0: never
};

// The rows need a default sway distance between 0.12 and 0.2 and a crash distance between 0.2 and
// 0.3. A push of 0.3 is beyond both, so after three of them both counts are full and the tear-off
// wins. In the fourth row the pushes at 0.2 do not count towards tearing off, which therefore
// comes at step 6.
const SwayCase kSwayCases[] = {
    {"three steps at 0.2 sway", {0.2f, 0.2f, 0.2f}, false, 3, 0},
    {"two steps at 0.2 then 0.1: the counter resets", {0.2f, 0.2f, 0.1f, 0.2f, 0.2f}, false, 0, 0},
    {"0.3 for three steps tears off without swaying first", {0.3f, 0.3f, 0.3f}, false, 0, 3},
    {"sways at 0.2, tears off later at 0.3", {0.2f, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f}, false, 3, 6},
    {"further carrying points: never sways", {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, true, 0, 0},
    {"further carrying points: still tears off", {0.3f, 0.3f, 0.3f}, true, 0, 3},
    {"below both distances nothing moves", {0.1f, 0.12f, 0.1f, 0.12f}, false, 0, 0},
};
} // namespace

TEST_F(Panels, SwayAndTearOffCountConsecutiveSteps) {
    for (const SwayCase& c : kSwayCases) {
        SCOPED_TRACE(c.what);
        Panel p = MakePanel("Bonnet", true);
        if (c.mainJoints) p.part->mainJoints.push_back(p.trim->transform());
        car->SetActive(true);
        Frames(1);  // lamps and parts set up, bone at rest
        int swayedAt = 0, detachedAt = 0;
        bool swayedBeforeDetach = false;
        for (std::size_t i = 0; i < c.pushes.size(); ++i) {
            StepAt(p, c.pushes[i]);
            const int step = static_cast<int>(i) + 1;
            if (p.part->swayed && !swayedAt) {
                swayedAt = step;
                // A tear-off sets both flags in the same step. In the third row swayedAt becomes 3
                // but this stays false, so the sway step is compared as 0.
                swayedBeforeDetach = !p.part->detached;
            }
            if (p.part->detached && !detachedAt) detachedAt = step;
        }
        EXPECT_EQ(swayedBeforeDetach ? swayedAt : 0, c.swayStep);
        EXPECT_EQ(detachedAt, c.detachStep);
        // A tear-off marks it swayed as well; the lamps show what happened.
        if (c.detachStep) {
            EXPECT_TRUE(p.part->swayed);
            EXPECT_TRUE(highBeam->isBroken);
            EXPECT_EQ(highBeam->isCracked, c.swayStep != 0) << "cracked only by a sway before the tear-off";
        } else {
            EXPECT_EQ(highBeam->isCracked, c.swayStep != 0);
            EXPECT_FALSE(highBeam->isBroken);
        }
        // The old car must be gone at once, before the next is built, so that each row starts with
        // unbroken lamps, fresh counters and only one car in the scene.
        engine::SceneObject::DestroyImmediate(car);
        BuildCar();
    }
}

TEST_F(Panels, TheCarsThresholdsAndAMissingCarrier) {
    // The distances are set on the car's effects hub before activation, since each part copies
    // them when it sets itself up.
    sparkles->minSwayDistance = 0.05f;
    sparkles->minCrashDistance = 0.5f;
    Panel p = MakePanel("Door");
    // The capture must exist before the car is activated, as the missing carrier is reported then.
    engine::LogCapture log;
    // This part is given no carrying bone. It reports an error and disables itself, while the door
    // on the same car goes on working.
    auto* lost = engine::SceneObject::Create("Mirror", car->transform())->AddComponent<DetachablePart>();
    car->SetActive(true);
    EXPECT_FLOAT_EQ(p.part->minSwayDistance, 0.05f);
    EXPECT_FLOAT_EQ(p.part->minCrashDistance, 0.5f);
    EXPECT_EQ(p.part->cachedPos, p.rest);
    EXPECT_TRUE(log.Contains("no mainJoint! Mirror", engine::LogLevel::Error));
    EXPECT_FALSE(lost->enabled());
    // 0.4 lies between the car's 0.05 and 0.5, so the door sways and stays on. Under the default
    // distances even 0.3 would tear it off.
    for (int i = 0; i < 3; ++i) StepAt(p, 0.4f);
    EXPECT_TRUE(p.part->swayed);
    EXPECT_FALSE(p.part->detached);
}

TEST_F(Panels, ASwayingPanelHangsOnACopyOfItsJointOnTheLooseLayer) {
    Panel p = MakePanel("Bumper", true);
    car->SetActive(true);
    Frames(1);
    for (int i = 0; i < 3; ++i) StepAt(p, 0.2f);
    ASSERT_TRUE(p.part->swayed);
    EXPECT_EQ(p.o()->transform()->parent(), car->transform()) << "still on the car";
    // The panel, its bones and its collider must all change layer; one left behind would still
    // collide as part of the car.
    for (engine::SceneObject* o : {p.o(), p.bone, p.trim, p.col}) EXPECT_EQ(o->layer, SphereLayer()) << o->name;
    EXPECT_FALSE(p.col->activeSelf()) << "its loose collider waits for the tear-off";
    auto* rb = p.o()->GetComponent<engine::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(p.part->Rigid.get(), rb);
    EXPECT_FLOAT_EQ(rb->mass(), 35);
    EXPECT_EQ(rb->interpolation(), engine::RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(rb->collisionDetectionMode(), engine::CollisionDetectionMode::Continuous);
    auto* j = p.o()->GetComponent<engine::ConfigurableJoint>();
    ASSERT_NE(j, nullptr);
    // The copied joint ties the panel's new body to the car's body, with the anchor and limits of
    // the source joint.
    EXPECT_EQ(j->connectedBody.get(), body);
    EXPECT_EQ(j->anchor, p.source->anchor);
    EXPECT_EQ(j->angularYMotion, engine::ConfigurableJointMotion::Limited);
    EXPECT_FLOAT_EQ(j->angularYLimit.limit, 40);
    EXPECT_EQ(j->xMotion, engine::ConfigurableJointMotion::Locked);
    EXPECT_FLOAT_EQ(j->xDrive.positionSpring, 0) << "drives are not copied";
    // Cracked lamps still light; the low beams share the slot but are not touched.
    EXPECT_TRUE(highBeam->isCracked);
    EXPECT_FALSE(lowBeam->isCracked);
    EXPECT_FALSE(brake->isCracked) << "another slot";
    EXPECT_EQ(highBeam->lightEmission._material->GetInt("_HeadLightBreak"), 1);
    highBeam->TurnOn();
    EXPECT_TRUE(highBeam->isOn);
    // A second call must not add another joint or body to a panel that already hangs loose.
    p.part->SwayMe();  // once only
    EXPECT_EQ(p.o()->GetComponents<engine::ConfigurableJoint>().size(), 1u);
}

TEST_F(Panels, ATornOffPanelFallsFreeAndVanishesThreeSecondsLater) {
    Panel p = MakePanel("Bonnet", true);
    car->SetActive(true);
    Frames(1);
    // The lamp is lit beforehand, so the tear-off has a light to put out.
    highBeam->TurnOn();
    for (int i = 0; i < 3; ++i) StepAt(p, 0.2f);  // sways first: it has a joint to lose
    for (int i = 0; i < 3; ++i) StepAt(p, 0.3f);
    ASSERT_TRUE(p.part->detached);
    EXPECT_EQ(p.o()->transform()->parent(), nullptr);
    // The car is remembered as the parent because the panel goes back under it once it is hidden.
    EXPECT_EQ(p.part->origParent.get(), car->transform());
    EXPECT_TRUE(p.col->activeSelf());
    // The joint is looked up one frame later, which gives a deferred removal time to finish.
    Frames(1);
    EXPECT_EQ(p.o()->GetComponent<engine::ConfigurableJoint>(), nullptr);
    const float y0 = p.o()->transform()->position().y;
    // 25 frames are 0.5 s, in which a free fall covers about 1.2 m, well beyond the 0.5 m asked
    // for.
    Frames(25);
    EXPECT_LT(p.o()->transform()->position().y, y0 - 0.5f) << "falls under gravity";
    // Broken lamps went dark and stay dark.
    EXPECT_TRUE(highBeam->isBroken);
    EXPECT_FALSE(highBeam->isOn);
    highBeam->TurnOn();
    EXPECT_FALSE(highBeam->isOn);
    // A broken lamp must also ignore the car's light switch, not only a direct call.
    controller->lightsManager.SetHighBeams(true);
    EXPECT_FALSE(highBeam->isOn);

    // 1 + 25 + 120 = 146 frames, or 2.92 s, have passed since the tear-off. The five frames after
    // the next check bring it to 151, just past three seconds.
    Frames(3 * 50 - 30);  // just short of three seconds since the tear-off
    EXPECT_TRUE(p.o()->activeSelf());
    Frames(5);
    EXPECT_FALSE(p.o()->activeSelf());
    EXPECT_EQ(p.o()->transform()->parent(), car->transform());
    EXPECT_EQ(p.o()->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(p.o()->transform()->localScale(), Vector3(0, 0, 0));
    // Hidden for good: nothing of it is simulated and further pushes do nothing.
    p.part->DetachMe();
    // A full second passes after the repeated call, enough to show that the hidden panel does not
    // come back.
    Frames(50);
    EXPECT_FALSE(p.o()->activeSelf());
}

TEST_F(Panels, FarTrafficCarsSkipTheTest) {
    auto* traffic = car->AddComponent<traffic::TrafficVehicle>();
    traffic->isPlayerFar = true;
    Panel p = MakePanel("Boot");
    car->SetActive(true);
    Frames(1);
    for (int i = 0; i < 5; ++i) StepAt(p, 0.3f);
    EXPECT_FALSE(p.part->swayed);
    // The steps are skipped altogether and not just left without effect; otherwise five stored
    // steps would tear the panel off as soon as the player came near.
    EXPECT_EQ(p.part->framesOfDetauch, 0);
    traffic->isPlayerFar = false;
    // The flag is read while the car is running, and three new steps are needed once it is
    // cleared.
    for (int i = 0; i < 3; ++i) StepAt(p, 0.3f);
    EXPECT_TRUE(p.part->detached);
}

TEST_F(Panels, LoosePanelsStopTheirBonesFollowingTheCar) {
    car->AddComponent<FollowTargetJointContainer>();
    Panel p = MakePanel("Door");
    Panel q = MakePanel("Boot");
    // Both the carrying bone and the trim bone get a follower, so the checks can tell which of
    // them is removed at each stage.
    for (const Panel* x : {&p, &q})
        for (engine::SceneObject* bone : {x->bone, x->trim}) bone->AddComponent<FollowTargetJoint>();
    p.trim->AddComponent<ik::FabrikChain>();
    car->SetActive(true);
    Frames(1);
    for (int i = 0; i < 3; ++i) StepAt(p, 0.2f);
    ASSERT_TRUE(p.part->swayed);
    Frames(1);
    EXPECT_EQ(p.trim->GetComponent<FollowTargetJoint>(), nullptr);
    EXPECT_EQ(p.trim->GetComponent<ik::FabrikChain>(), nullptr);
    auto* carrier = p.bone->GetComponent<FollowTargetJoint>();
    ASSERT_NE(carrier, nullptr) << "the carrying bone keeps following";
    EXPECT_FALSE(carrier->allowRotation) << "by position only";
    // The sway spared the carrier's follower; the tear-off now removes that one as well.
    for (int i = 0; i < 3; ++i) StepAt(p, 0.3f);
    ASSERT_TRUE(p.part->detached);
    Frames(1);
    EXPECT_EQ(p.bone->GetComponent<FollowTargetJoint>(), nullptr) << "a fallen panel follows nothing";
    // The garage's call takes every follower of a door, the carrier's included.
    q.part->PublicDisableAllIK();
    Frames(1);
    EXPECT_EQ(q.bone->GetComponent<FollowTargetJoint>(), nullptr);
    EXPECT_EQ(q.trim->GetComponent<FollowTargetJoint>(), nullptr);
}

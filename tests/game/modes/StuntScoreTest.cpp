/*
 * Checks how stunts turn into points and points into experience. The StuntScore fixture sets wheel
 * flags by hand and lets frames of 0.02 s pass; airtime and drift each earn 5 points per second
 * into one open run, which is paid or dropped soon after the stunt ends. Crashes and bonuses are
 * reported by direct calls and paid on the next frame, and a payout can reach the next car and
 * show its badge. StuntDetection instead lets the wheels find real ground, to test which stunt is
 * recognised.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/modes/StuntScoreCanvas.h"
#include "game/state/NextCarDisplay.h"
#include "game/state/TextCase.h"
#include "game/vehicle_parts/Sparkles.h"
#include "ModesFixture.h"

using engine::SceneObject;
using Stunt = StuntScoreCanvas::Stunt;

class StuntScore : public ModesFixture {
protected:
    void SetUp() override {
        ModesFixture::SetUp();
        // The car comes before the canvas, so that the canvas finds a car to follow when it wakes.
        car = MakeCar();
        SceneObject* panel = SceneObject::Create("StuntScore");
        SceneObject* reward = SceneObject::Create("Reward", panel->transform());
        // This height of 40 is what the canvas records as the label's rest position and returns it
        // to after a payout.
        reward->transform()->SetLocalPosition({0, 40, 0});
        SceneObject* goal = SceneObject::Create("Goal", panel->transform());
        SceneObject* badge = SceneObject::Create("TapToUnlock", panel->transform());
        badge->SetActive(false);
        SceneObject* next = SceneObject::Create("NextCar", panel->transform());
        panel->SetActive(false);  // fields first, then Awake
        score = panel->AddComponent<StuntScoreCanvas>();
        score->rewardAlpha = reward->AddComponent<engine::CanvasGroup>();
        score->rewardAmount = reward->AddComponent<engine::Text>();
        score->goalGO = goal;
        score->goalTitle = SceneObject::Create("Title", goal->transform())->AddComponent<engine::Text>();
        score->goalAmount = SceneObject::Create("Amount", goal->transform())->AddComponent<engine::Text>();
        score->tapToUnlock = badge;
        score->carDisplay = next->AddComponent<NextCarDisplay>();
        panel->SetActive(true);
        Frames(1);
    }
    // Frames of 0.02 s with the car in the air (or on the ground).
    void Fly(int frames) {
        // The wheels are back on the ground when this returns, but no frame has run with them
        // there. Two calls in a row therefore make one unbroken flight.
        SetGrounded(*car, false);
        Frames(frames);
        SetGrounded(*car, true);
    }

    vehicle::VehicleController* car = nullptr;
    StuntScoreCanvas* score = nullptr;
};

TEST_F(StuntScore, CreationRecordsTheLabelRestAndHidesTheCallout) {
    EXPECT_EQ(StuntScoreCanvas::Instance.get(), score);
    EXPECT_FLOAT_EQ(score->rewardDefaultPos, 40);
    EXPECT_FALSE(score->goalGO->activeSelf());
    EXPECT_EQ(score->car.get(), car) << "follows the player's car";
    // With no experience yet, car 1 at 10 is the next one to reach.
    EXPECT_EQ(score->oldCarIndex, 1);
    EXPECT_FALSE(score->oldAllOpened);
}

TEST_F(StuntScore, AShortJumpBelowTheMinimumIsDroppedWithoutPayout) {
    Fly(45);  // 0.9 s: 4.5 points
    EXPECT_NEAR(score->currentReward, 4.5f, 1e-3f);
    EXPECT_FALSE(score->goalGO->activeSelf()) << "no callout below minimumJump";
    // 5 frames are 0.1 s, too short to close the run; with 60 more it is closed.
    Frames(5);
    EXPECT_GT(score->currentReward, 4) << "the run stays open after landing";
    Frames(60);
    EXPECT_FLOAT_EQ(score->currentReward, 0);
    EXPECT_FLOAT_EQ(exp->expCurrent, 0) << "cleared without payout";
}

TEST_F(StuntScore, AHopBelowTheSmallestRewardIsClearedOnLanding) {
    // Unlike the 4.5 points of the short jump, which linger after landing, so small a run is
    // cleared on the first frame on the ground.
    Fly(8);  // 0.16 s: 0.8 points
    EXPECT_GT(score->currentReward, 0.7f);
    Frames(1);
    EXPECT_FLOAT_EQ(score->currentReward, 0);
}

TEST_F(StuntScore, ATwoSecondJumpShowsTheCalloutFromOneSecondAndPaysWithinASecondOfLanding) {
    // 49 frames earn 4.9 points and 51 earn 5.1, so the callout's limit of 5 lies between the two
    // checks. With the last 49 the flight is 2 s long and worth 10.
    Fly(49);
    EXPECT_FALSE(score->goalGO->activeSelf());
    Fly(2);
    EXPECT_TRUE(score->goalGO->activeSelf()) << "5 points reached at 1 s";
    EXPECT_EQ(score->goalTitle->text, "AIR") << "the localized word key in upper case";
    Fly(49);
    EXPECT_EQ(score->goalAmount->text, "10");
    EXPECT_TRUE(score->canReward);
    int framesToPay = 0;
    // The limit of 100 frames ends the loop if the payout never comes.
    while (exp->expCurrent == 0 && framesToPay < 100) {
        Frames(1);
        ++framesToPay;
    }
    EXPECT_NEAR(exp->expCurrent, 10, 1e-3f);
    EXPECT_LE(framesToPay, 51) << "paid at most a second after landing";
    EXPECT_NEAR(PrefsSaver::GetFloat(GameConstants::TotalExp, 0), 10, 1e-3f);
    Frames(2);
    EXPECT_EQ(score->rewardAmount->text, "10") << "the payout label shows the amount";
    EXPECT_FALSE(score->goalGO->activeSelf());
    EXPECT_LT(score->rewardAlpha->alpha, 1) << "the label fades";
    Frames(60);
    EXPECT_FLOAT_EQ(score->rewardAlpha->transform()->localPosition().y, 40) << "back at its rest height";
}

TEST_F(StuntScore, LandingIntoADriftKeepsOneRun) {
    Fly(50);  // 5 points
    // Set before any frame runs on the ground, so the drift follows the flight without a gap.
    SetDrifting(*car, true);
    Frames(50);  // 5 more
    EXPECT_EQ(score->goalTitle->text, "DRIFT");
    EXPECT_FLOAT_EQ(exp->expCurrent, 0);
    SetDrifting(*car, false);
    Frames(80);
    EXPECT_NEAR(exp->expCurrent, 10, 1e-3f) << "both stunts in one payout";
}

TEST_F(StuntScore, ASmallHitClosesTheRunAndABigHitPaysAtOnce) {
    Fly(25);
    ASSERT_GT(score->currentReward, 2);
    // The 2.5 points of the flight are lost as well: a hit this small closes the run and adds
    // nothing of its own.
    score->GetCrash(0.5f, car);
    Frames(1);
    EXPECT_FLOAT_EQ(score->currentReward, 0) << "closed at the next frame";
    EXPECT_FLOAT_EQ(exp->expCurrent, 0) << "without points";

    // A crash pays three points per unit of strength, so 4 gives 12.
    score->GetCrash(4, car);
    EXPECT_EQ(score->goalTitle->text, "CRASH");
    EXPECT_TRUE(score->goalAmount->text.empty());
    Frames(1);
    EXPECT_NEAR(exp->expCurrent, 12, 1e-4f);
}

TEST_F(StuntScore, TheCarsNodesSumTheirShareOfABlowIntoOneCrash) {
    auto* sparkles = car->gameObject()->AddComponent<Sparkles>();
    auto hit = [](float impulse) {
        engine::Collision c;
        c.impulse = {0, 0, impulse};
        return c;
    };
    Frames(1);  // the crash cooldown runs out
    // Without the flag a contact joins a sum that is already open but cannot open one. If these
    // 1000 counted, the sum would be 11000 and the payout 6.6 instead of 6.
    sparkles->AddNodeImpulse(hit(1000), false);  // a resting contact opens nothing
    for (int node = 0; node < 3; ++node) sparkles->AddNodeImpulse(hit(2000), true);
    // Impulses are added with their sign, not by size.
    sparkles->AddNodeImpulse(hit(-1000), false);  // pushes the other way take their share off
    for (int step = 0; step < 5; ++step) {
        EXPECT_FLOAT_EQ(exp->expCurrent, 0) << "summed for 0.1 s first";
        sparkles->AddNodeImpulse(hit(1000), false);
        Frames(1);
    }
    Frames(2);
    // (6000 - 1000 + 5000) N s / 5000 = 2 (diminishing back at 1), 3 points each.
    EXPECT_NEAR(exp->expCurrent, 6, 1e-3f);
    EXPECT_FLOAT_EQ(sparkles->crashDiminishing, 1);
    // The next blow after the cooldown is a crash of its own.
    sparkles->AddNodeImpulse(hit(7500), true);
    Frames(7);
    EXPECT_NEAR(exp->expCurrent, 6 + 4.5f, 1e-3f);
}

TEST_F(StuntScore, CrashesOfOtherCarsAndBonusesDuringTheIgnoreTime) {
    vehicle::VehicleController* other = MakeCar("Other");
    vehicle::VehicleController::SetActive(car);  // the player's car stays the one followed
    Frames(1);
    score->GetCrash(10, other);
    Frames(1);
    EXPECT_FLOAT_EQ(exp->expCurrent, 0) << "another car's crash is ignored";
    // A bonus is paid as given, without the factor of 3 that a crash gets.
    score->GetBonus(25);
    EXPECT_EQ(score->goalTitle->text, "BONUS");
    Frames(1);
    EXPECT_FLOAT_EQ(exp->expCurrent, 25);
    score->ignoreCounterTimer = 0.5f;
    // The flight lasts 0.4 s, inside the 0.5 s of the timer; it would otherwise have earned 2
    // points.
    Fly(20);
    EXPECT_FLOAT_EQ(score->currentReward, 0) << "nothing scores while the ignore timer runs";
}

TEST_F(StuntScore, APayoutThatReachesTheNextCarShowsTheBadgeForThatCar) {
    score->GetCrash(4, car);  // 12 points: car 1 (10) reached, car 2 next
    Frames(1);
    EXPECT_TRUE(score->tapToUnlock->activeSelf());
    EXPECT_EQ(score->openedIndex, 1) << "the car that was next before the payout";
    EXPECT_EQ(score->oldCarIndex, 2);
    score->ButtonUnlock();
    EXPECT_FALSE(score->tapToUnlock->activeSelf());
    // The total is now 13, far from the 100 of car 2.
    score->GetBonus(1);
    Frames(1);
    EXPECT_FALSE(score->tapToUnlock->activeSelf()) << "a payout that reaches nothing shows no badge";
}

TEST(StuntNames, UpperCaseCoversLatinAndCyrillic) {
    EXPECT_EQ(TextCase::Upper("high speed!"), "HIGH SPEED!");
    // These letters take two bytes each in UTF-8, so a byte-by-byte conversion would miss them.
    // The ё also lies outside the unbroken range from а to я and needs a case of its own.
    EXPECT_EQ(TextCase::Upper("дрифт ёлка"), "ДРИФТ ЁЛКА");
    EXPECT_EQ(TextCase::Upper("Über"), "ÜBER");
}

// A car whose body moves on its own while its wheels look for the ground below the car.
class StuntDetection : public ModesFixture {};

TEST_F(StuntDetection, FlyingWinsOverSpeedAndSpeedOverDrift) {
    vehicle::VehicleController* v = MakeCar();
    SceneObject* body = SceneObject::Create("Body");
    // High up and without gravity, the body meets nothing and keeps its speed, while the car's own
    // position decides whether the wheels touch ground. The huge mass keeps wheel forces from
    // changing that speed noticeably.
    body->transform()->SetPosition({0, 500, 0});
    auto* rb = body->AddComponent<engine::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetMass(1e6f);
    v->vehicleRigidbody = rb;
    rb->SetVelocity({0, 0, 160 / 3.6f});
    Frames(2);
    EXPECT_FALSE(v->IsGrounded());
    EXPECT_EQ(StuntScoreCanvas::DetectStunt(*v), Stunt::Flying) << "160 km/h in the air is flying";

    SceneObject* ground = SceneObject::Create("Ground");
    // The box is 1 m high and centred at -0.5, so its top lies at height 0, in reach of the wheels
    // of a car at 0.45.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({50, 1, 50});
    v->transform()->SetPosition({0, 0.45f, 0});
    rb->SetVelocity({0, 0, 160 / 3.6f});
    Frames(2);
    ASSERT_TRUE(v->IsGrounded());
    EXPECT_EQ(StuntScoreCanvas::DetectStunt(*v), Stunt::HighSpeed);
    // 20 m/s is 72 km/h, slow enough not to count as high speed, which would win over the drift.
    rb->SetVelocity({0, 0, 20});
    Frames(1);
    // Set after the frame and read without another one, so the wheel's own update cannot overwrite
    // it.
    v->wheels[0]->isSkiddingLaterally = true;
    EXPECT_EQ(StuntScoreCanvas::DetectStunt(*v), Stunt::Drift);
    v->wheels[0]->SetEnabled(false);
    EXPECT_NE(StuntScoreCanvas::DetectStunt(*v), Stunt::Drift) << "a switched-off wheel does not drift";
}

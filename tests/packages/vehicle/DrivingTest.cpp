// A car on the engine's physics, driven headless by scripted inputs.
#include <gtest/gtest.h>

#include <vector>

#include "CarFixture.h"
#include "engine/physics/PhysicsWorld.h"

using namespace vehicle;
using engine::Quaternion;
using engine::Vector3;

namespace {
// A behaviour that only follows the car: counts its updates.
class RestingPart : public engine::Behaviour {
    ENGINE_COMPONENT(RestingPart, engine::Behaviour)
public:
    // Two counters, because a paused part has to miss both the fixed step and the frame update,
    // and the parking test compares each one separately.
    int fixed = 0, frames = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++frames; }
};

// Puts a car in motion straight ahead at a speed (m/s), wheels rolling with it.
void Launch(VehicleController* car, float speed) {
    car->vehicleRigidbody->SetVelocity(car->transform()->forward() * speed);
    // Spinning the wheels at speed / radius makes the tread move with the road, so the car starts
    // without wheel slip. At 27.8 m/s a 0.3 m wheel would need about 93 rad/s; wheels left at zero
    // would act like locked ones and brake the car.
    for (WheelController* w : car->ActiveWheels()) w->angularVelocity = speed / w->radius;
}
} // namespace

ENGINE_REGISTER(RestingPart) {}

TEST_F(CarFixture, AcceleratesChangesUpAndDownAndBrakesToAStop) {
    Ground(8);
    auto* car = Car("Car", {0, kRideHeight, -190});
    // Seeded with the starting gear, so gears.back() is valid at the first comparison and the list
    // grows only when the gear differs from the last one seen.
    std::vector<int> gears{car->powertrain.transmission.gear};
    float t = 0;
    // The 20 s bound ends the loop for a car that cannot reach 100 km/h; t then fails the 14 s
    // check below instead of the test hanging.
    while (Kmh(car) < 100 && t < 20) {
        Drive(car, 0.02f, 1);
        t += 0.02f;
        if (car->powertrain.transmission.gear != gears.back()) gears.push_back(car->powertrain.transmission.gear);
    }
    EXPECT_GT(t, 6.0f);
    EXPECT_LT(t, 14.0f);
    // Three entries are the starting gear and at least two changes. A neutral seen between two
    // gears would also be listed, and would fail the step-by-one check that follows.
    ASSERT_GE(gears.size(), 3u);
    for (std::size_t i = 1; i < gears.size(); ++i) EXPECT_EQ(gears[i], gears[i - 1] + 1) << "changes up one at a time";
    const int top = gears.back();
    EXPECT_LT(std::fabs(car->transform()->position().x), 0.5f);  // straight

    int lowest = top;
    t = 0;
    while (car->Speed() > 0.05f && t < 10) {
        Drive(car, 0.02f, 0, 0.6f);
        t += 0.02f;
        lowest = std::min(lowest, car->powertrain.transmission.gear);
    }
    EXPECT_LT(car->Speed(), 0.05f);
    EXPECT_LE(lowest, 2) << "changed down while braking";
    // The engine is back at idle with the car standing in gear, so the clutch must have opened on
    // the way down instead of dragging the engine to a stop.
    EXPECT_NEAR(car->EngineRpm(), car->powertrain.engine.idleRpm, 100);
    const Vector3 stopped = car->transform()->position();
    // The brake stays down only briefly here, because holding it longer at rest makes the
    // automatic take reverse, as the reversing test further down shows.
    Drive(car, 0.2f, 0, 0.6f);
    EXPECT_LT(Vector3::Distance(stopped, car->transform()->position()), 0.02f);
}

TEST_F(CarFixture, BrakesFromHundredInRoadCarDistanceWithoutLocking) {
    Ground();
    auto* car = Car("Car", {0, kRideHeight, -80});
    Drive(car, 0.5f, 0);  // settle on the springs
    Launch(car, 100 / 3.6f);
    const Vector3 from = car->transform()->position();
    bool locked = false, abs = false;
    while (car->Speed() > 0.05f) {
        Drive(car, 0.02f, 0, 1);
        // Collected over the whole stop with |=, since a look at the end alone would miss activity
        // that came and went while the car was still fast.
        abs |= car->brakes.absActive;
        // A wheel at exactly zero counts as locked only above 3 m/s; in the last metres before
        // standstill the wheels may stop without it meaning lost grip.
        for (WheelController* w : car->ActiveWheels()) locked |= car->Speed() > 3 && w->angularVelocity == 0;
    }
    const float distance = Vector3::Distance(from, car->transform()->position());
    // From 27.8 m/s, v² / 2d turns these limits into a mean deceleration: 35 m is about 11 m/s²
    // and 50 m about 7.7 m/s². A shorter stop would mean too much grip, a longer one too little
    // braking.
    EXPECT_GT(distance, 35.0f);
    EXPECT_LT(distance, 50.0f);
    EXPECT_TRUE(abs);
    EXPECT_FALSE(locked);
    EXPECT_LT(std::fabs(Yaw(car)), 2.0f);
}

TEST_F(CarFixture, ReversesOnTheBrakeAndDrivesOffOnTheThrottle) {
    Ground();
    auto* car = Car("Car", {0, kRideHeight, 0});
    // Full brake for 0.2 s at rest is too short to select reverse; the next 0.3 s brings the hold
    // to 0.5 s, which is enough. The pair of checks brackets the waiting time, so changing that
    // delay may break either one.
    Drive(car, 0.2f, 0, 1);
    EXPECT_EQ(car->powertrain.transmission.gear, 1);
    Drive(car, 0.3f, 0, 1);  // held at rest on the brake: the automatic takes reverse
    EXPECT_EQ(car->powertrain.transmission.gear, -1);
    EXPECT_TRUE(car->lightsManager.reverseLights.on);
    Drive(car, 3, 0, 1);  // and the brake pedal now drives backwards
    EXPECT_LT(car->SpeedSigned(), -3.0f);
    EXPECT_LT(car->transform()->position().z, -4.0f);
    Drive(car, 4, 1);  // the throttle brakes, then takes drive and goes forward
    EXPECT_GE(car->powertrain.transmission.gear, 1);
    EXPECT_GT(car->SpeedSigned(), 3.0f);
    // A manual box stays where the driver puts it.
    car->transmissionType = TransmissionType::Manual;
    // The same pedal that gave the automatic reverse within half a second is held for 4 s, long
    // enough to stop the car and then wait at rest, and first gear must stay in.
    Drive(car, 4, 0, 1);
    EXPECT_EQ(car->powertrain.transmission.gear, 1);
    car->input.ShiftInto(-1);
    // In a manual box the pedals keep their meaning: the throttle drives in the selected gear, so
    // in reverse it gives a negative signed speed.
    Drive(car, 3, 1);
    EXPECT_LT(car->SpeedSigned(), -2.0f);
}

// Two cars turn at once on full lock, far enough apart in x not to meet, and their path curvatures
// are compared. The slow car shows how tight the lock is, the fast one how much of it is left at
// speed.
TEST_F(CarFixture, TurnsTheWayItIsSteeredAndLessSharplyAtSpeed) {
    Ground(8);
    auto* slow = Car("Slow", {-60, kRideHeight, 0});
    auto* fast = Car("Fast", {60, kRideHeight, 0});
    Drive(slow, 0.3f, 0);
    Launch(slow, 20 / 3.6f);
    Launch(fast, 70 / 3.6f);
    // Hold each speed on part throttle while full right lock is applied.
    float slowCurvature = 0, fastCurvature = 0;
    for (int i = 0; i < 100; ++i) {
        // A disabled input handler keeps the values that code sets. This lets both cars be driven
        // together, although only the active one would take the driver's input.
        slow->input.enabled = fast->input.enabled = false;
        slow->input.SetSteering(1);
        fast->input.SetSteering(1);
        // A simple on-off governor: throttle below the target speed, none above it. Without it,
        // cornering drag would slow the cars and the curvatures would be taken at other speeds
        // than intended.
        slow->input.SetThrottle(slow->Speed() < 20 / 3.6f ? 0.4f : 0);
        fast->input.SetThrottle(fast->Speed() < 70 / 3.6f ? 1 : 0);
        Frames(1);
        // The first 60 frames let steering and yaw build up. The remaining 40, i = 60 to 99, are
        // averaged, which is where the division by 40 comes from; change the two together.
        if (i >= 60) {
            // Yaw rate divided by speed is the curvature, one over the turning radius: 0.5 rad/s
            // at 5.6 m/s gives 0.09 per metre, a radius of about 11 m. A positive rate is a right
            // turn.
            slowCurvature += slow->vehicleRigidbody->angularVelocity().y / slow->Speed() / 40;
            fastCurvature += fast->vehicleRigidbody->angularVelocity().y / fast->Speed() / 40;
        }
    }
    EXPECT_GT(Yaw(slow), 20.0f) << "a right turn";
    EXPECT_GT(Yaw(fast), 20.0f);
    // A curvature above 1/12 means a radius under 12 m. The next check asks the fast car for less
    // than half the curvature, so more than twice the radius.
    EXPECT_GT(slowCurvature, 1 / 12.0f);
    EXPECT_LT(fastCurvature, slowCurvature * 0.5f);
    EXPECT_TRUE(fast->IsGrounded() && fast->GroundedWheelCount() == 4) << "stays on its wheels";
}

TEST_F(CarFixture, DriftsOnTheHandbrakeAndRecovers) {
    Ground(8);
    auto* car = Car("Car", {0, kRideHeight, -150});
    Drive(car, 0.3f, 0);
    Launch(car, 60 / 3.6f);
    float maxSlip = 0;
    bool rearSkid = false;
    // Drift angle in degrees between where the car points and where it moves, from the velocity in
    // the car's own axes. Moving 5 m/s sideways and 10 m/s forward gives atan2(5, 10), about 27;
    // the sign is dropped, so either side counts.
    auto slip = [&] {
        const Vector3 v = car->LocalVelocity();
        return std::fabs(std::atan2(v.x, v.z)) * 57.29578f;
    };
    for (int i = 0; i < 22; ++i) {  // handbrake and a right turn
        // The handbrake comes on from the third step, so the steering input starts the turn before
        // the rear wheels are held. All 22 steps together last 0.44 s.
        Drive(car, 0.02f, 0, 0, 0.7f, i >= 2 ? 1 : 0);
        maxSlip = std::max(maxSlip, slip());
        // Only wheels with a positive handbrakeCoefficient count, so front wheels sliding on their
        // own would not pass as a handbrake skid.
        for (WheelController* w : car->ActiveWheels()) rearSkid |= w->handbrakeCoefficient > 0 && w->isSkiddingLaterally;
    }
    for (int i = 0; i < 15; ++i) {  // handbrake off, countersteer, throttle
        Drive(car, 0.02f, 0.4f, 0, -0.4f);
        maxSlip = std::max(maxSlip, slip());
    }
    EXPECT_TRUE(rearSkid);
    EXPECT_GT(maxSlip, 15.0f) << "the tail came round";
    EXPECT_LT(maxSlip, 60.0f) << "but the car did not spin";
    Drive(car, 2, 0.4f);
    EXPECT_LT(slip(), 3.0f) << "recovered";
    // The car must still be moving well after its 16.7 m/s launch; otherwise a car that had simply
    // slid to a halt could pass as recovered.
    EXPECT_GT(car->Speed(), 8.0f);
    for (WheelController* w : car->ActiveWheels()) EXPECT_FALSE(w->isSkiddingLaterally);
}

TEST_F(CarFixture, StaysAtRestOnASlopeOnTheBrakeAndParked) {
    const Quaternion slope = Quaternion::Euler(-12, 0, 0);  // uphill along +z
    Ground(2, slope);
    // Position and rotation both go through the slope, so kRideHeight is measured square to the
    // tilted ground and the car stands flat on it.
    auto* manual = Car("Manual", slope * Vector3(-10, kRideHeight, 0), slope);
    manual->transmissionType = TransmissionType::Manual;
    auto* braked = Car("Braked", slope * Vector3(-3, kRideHeight, 0), slope);
    // Otherwise the automatic would read a brake held at rest as a wish for reverse and back down
    // the hill, which is not what this car is here to show.
    braked->powertrain.transmission.brakeSelectsReverse = false;
    auto* parked = Car("Parked", slope * Vector3(3, kRideHeight, 0), slope);
    parked->SetEnabled(false);  // not driven: handbrake on
    auto* rolling = Car("Rolling", slope * Vector3(10, kRideHeight, 0), slope);
    for (auto* c : {manual, braked, rolling}) {
        c->input.enabled = false;
        c->input.SetBrakes(c == rolling ? 0.0f : 1.0f);
    }
    // One second to settle on the springs before the positions are taken. The next 250 frames are
    // 5 s, in which a held car may creep less than a centimetre.
    Frames(50);
    const Vector3 m0 = manual->transform()->position(), b0 = braked->transform()->position();
    const Vector3 p0 = parked->transform()->position(), r0 = rolling->transform()->position();
    Frames(250);
    EXPECT_LT(Vector3::Distance(m0, manual->transform()->position()), 0.01f);
    EXPECT_LT(Vector3::Distance(b0, braked->transform()->position()), 0.01f);
    EXPECT_LT(Vector3::Distance(p0, parked->transform()->position()), 0.01f);
    // Without brakes the same car rolls back down.
    EXPECT_GT(Vector3::Distance(r0, rolling->transform()->position()), 1.0f);
}

TEST_F(CarFixture, EngineDamageLowersAcceleration) {
    Ground(4);
    auto* healthy = Car("Healthy", {-5, kRideHeight, -90});
    auto* damaged = Car("Damaged", {5, kRideHeight, -90});
    // One kind of damage is full and the other zero, so the speed gap has a single cause. The
    // damaged car must be clearly slower after 6 s yet still able to drive.
    damaged->SetPowertrainDamage(1, 0);
    healthy->input.enabled = damaged->input.enabled = false;
    healthy->input.SetThrottle(1);
    damaged->input.SetThrottle(1);
    Frames(300);
    EXPECT_GT(healthy->Speed(), damaged->Speed() * 1.3f);
    EXPECT_GT(damaged->Speed(), 3.0f);
}

TEST_F(CarFixture, ACarOnItsRoofHasNoWheelOnTheGround) {
    Ground();
    auto* car = Car("Car", {0, 1.2f, 0}, Quaternion::Euler(0, 0, 180));
    Frames(10);
    // With the wheels pointing up, contact and load must both be zero; a wheel that kept a load
    // here would push on the body without any ground under it.
    EXPECT_FALSE(car->IsGrounded());
    EXPECT_EQ(car->GroundedWheelCount(), 0);
    for (WheelController* w : car->ActiveWheels()) EXPECT_EQ(w->load, 0);
    Frames(100);
    // The flag is checked only after 110 frames in all, once the car has lain on its roof for a
    // while, and it has to clear again by itself after the car is righted.
    EXPECT_TRUE(car->flipOverModule.flippedOver);
    car->flipOverModule.FlipOver(*car->vehicleRigidbody);
    Frames(100);
    EXPECT_TRUE(car->IsGrounded());
    EXPECT_EQ(car->GroundedWheelCount(), 4);
    EXPECT_FALSE(car->flipOverModule.flippedOver);
}

TEST_F(CarFixture, TheActiveVehicleFollowsTheEnabledController) {
    Ground();
    std::vector<VehicleController*> seen;
    // Registered before the first car exists, so that car's activation is recorded too. The lambda
    // holds a reference to the local list, so it must be removed before the test returns.
    const auto id = VehicleController::onActiveVehicleChanged.AddListener([&](VehicleController* c) { seen.push_back(c); });
    auto* a = Car("A", {-4, kRideHeight, 0});
    EXPECT_EQ(VehicleController::Active(), a);
    auto* b = Car("B", {4, kRideHeight, 0});
    EXPECT_EQ(VehicleController::Active(), b);  // the newest enabled car
    b->SetEnabled(false);
    // Disabling the active car hands over to another enabled one, and to nullptr when none is
    // left.
    EXPECT_EQ(VehicleController::Active(), a);
    a->SetEnabled(false);
    EXPECT_EQ(VehicleController::Active(), nullptr);
    b->SetEnabled(true);
    EXPECT_EQ(VehicleController::Active(), b);
    a->SetEnabled(true);
    engine::SceneObject::Destroy(a->gameObject());
    Frames(1);
    EXPECT_EQ(VehicleController::Active(), b);
    // The whole sequence is compared, so a missing, repeated or reordered announcement fails. The
    // second a comes from enabling it again, and the final b from destroying it while it was
    // active.
    EXPECT_EQ(seen, (std::vector<VehicleController*>{a, b, a, nullptr, b, a, b}));
    VehicleController::onActiveVehicleChanged.RemoveListener(id);
    // Only the active car takes the driver's input; the other stands parked.
    Drive(b, 1, 1);
    EXPECT_GT(b->Speed(), 1.0f);
}

TEST_F(CarFixture, ASwitchedOffWheelStopsBeingAWheel) {
    Ground();
    auto* car = Car("Car", {0, kRideHeight, 0});
    Frames(50);
    WheelController* lost = car->ActiveWheels()[0];
    lost->SetEnabled(false);  // torn off
    Frames(100);
    EXPECT_EQ(car->ActiveWheels().size(), 3u);
    // Two rather than three: with one corner down, the body tilts and may lift another wheel off
    // the ground.
    EXPECT_GE(car->GroundedWheelCount(), 2);
    // Its corner has dropped onto the body.
    const Vector3 corner = car->transform()->TransformPoint(lost->transform()->localPosition());
    // ActiveWheels() no longer holds the lost wheel, so index 0 is now a different one. Both
    // mounting points are taken to world space, where the body's tilt shows as a difference in
    // height.
    const Vector3 other = car->transform()->TransformPoint(car->ActiveWheels()[0]->transform()->localPosition());
    EXPECT_LT(corner.y, other.y - 0.08f);
    // The last force must be cleared when the wheel goes, not left at its value from before.
    EXPECT_EQ(lost->suspensionForce, Vector3::zero());
}

TEST_F(CarFixture, ACopyOfACarDrivesOnItsOwnWheels) {
    Ground();
    auto* original = Car("Original", {-4, kRideHeight, 0});
    // Tuned before the copy is made, so the checks below can tell whether the settings travel with
    // it.
    original->powertrain.transmission.forwardGears = {3, 2, 1};
    original->brakes.maxTorque = 1800;
    auto* copyObject = engine::SceneObject::Instantiate(*original->gameObject(), {4, kRideHeight, 0}, Quaternion::identity());
    auto* copy = copyObject->GetComponent<VehicleController>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->powertrain.transmission.ForwardGearCount(), 3);
    EXPECT_EQ(copy->brakes.maxTorque, 1800);
    ASSERT_EQ(copy->wheels.size(), 4u);
    // The wheel references must point into the copy's own hierarchy. Left on the original's
    // wheels, driving the copy would act on the wrong car, which the two speed checks at the end
    // would also show.
    for (const auto& w : copy->wheels) EXPECT_TRUE(w->transform()->IsChildOf(*copyObject->transform()));
    EXPECT_EQ(copy->vehicleRigidbody.get(), copyObject->GetComponent<engine::Rigidbody>());
    Drive(copy, 2, 1);
    EXPECT_GT(copy->Speed(), 3.0f);
    EXPECT_LT(original->Speed(), 0.05f);
}

TEST_F(CarFixture, TheBrakeOffThrottleHoldHoldsTheCarUntilTheThrottle) {
    const Quaternion slope = Quaternion::Euler(-12, 0, 0);  // uphill along +z
    Ground(2, slope);
    auto* car = Car("Held", slope * Vector3(0, kRideHeight, 0), slope);
    car->powertrain.transmission.brakeSelectsReverse = false;
    car->input.enabled = false;
    // With this at 1 and no pedal touched, the brakes hold the car on the slope; the same setting
    // has to give way as soon as the throttle opens.
    car->brakes.brakeOffThrottle = 1;
    Frames(50);
    const Vector3 held = car->transform()->position();
    Frames(200);
    EXPECT_LT(Vector3::Distance(held, car->transform()->position()), 0.01f) << "no pedal: the hold brakes";
    car->input.SetThrottle(1);
    Frames(150);
    // The dot product with the slope's forward direction measures distance gained uphill, so
    // rolling backwards comes out negative and cannot pass.
    EXPECT_GT(Vector3::Dot(car->transform()->position() - held, slope * Vector3::forward()), 2.0f) << "the throttle drives off";
}

// Each case builds its own ground, car and part, lets the car fall asleep, checks that its work
// stops, then wakes it in one way and checks that everything resumes. The cases share one world,
// so each clears up after itself.
TEST_F(CarFixture, AParkedCarSleepsAndWakesWhenDrivenHitOrItsGroundMovesOrGoes) {
    enum class Wake { Driven, Hit, GroundMoved, GroundGone, Moved };
    const struct {
        const char* what;
        Wake wake;
    } cases[] = {{"driven", Wake::Driven},
                 {"hit", Wake::Hit},
                 {"ground moved", Wake::GroundMoved},
                 {"ground gone", Wake::GroundGone},
                 {"moved by hand", Wake::Moved}};
    engine::PhysicsWorld& world = engine::PhysicsWorld::Get();
    float x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* ground = engine::SceneObject::Create("Ground");
        ground->transform()->SetPosition({x, -0.5f, 0});
        // One metre thick and centred at y = -0.5, so its top lies at y = 0.
        ground->AddComponent<engine::BoxCollider>()->SetSize({8, 1, 12});
        auto* car = Car("Car", {x, kRideHeight, 0});
        auto* part = engine::SceneObject::Create("Part", car->transform())->AddComponent<RestingPart>();
        car->PauseWhileParked(part);
        x += 40;
        Drive(car, 1, 0);
        EXPECT_FALSE(car->IsParkedAsleep()) << "not before it has stood still a while";
        Drive(car, 3, 0);
        ASSERT_TRUE(car->IsParkedAsleep());
        EXPECT_TRUE(car->vehicleRigidbody->IsSleeping());
        // The count belongs to the whole world, so the comparison holds only while nothing else
        // casts; earlier cases must be gone by now.
        const std::int64_t queries = world.queryCount();
        const Vector3 parkedAt = car->transform()->position();
        Drive(car, 1, 0);
        EXPECT_EQ(world.queryCount(), queries) << "a sleeping car's wheels do not cast";
        // Exact equality is meant: a sleeping body is not moved at all, not merely by very little.
        EXPECT_EQ(car->transform()->position(), parkedAt);
        for (WheelController* w : car->ActiveWheels()) EXPECT_TRUE(w->isGrounded) << "its wheels keep their contact";
        EXPECT_TRUE(car->PartsPaused());
        const int fixed = part->fixed, frames = part->frames;
        Frames(5);
        EXPECT_EQ(part->fixed, fixed) << "a resting part gets no updates while the car sleeps";
        EXPECT_EQ(part->frames, frames);
        // The game keeps the parts running while it has work for them, and they rest again after.
        bool busy = true;
        // The callback refers to the local flag, so flipping busy changes its answer without
        // setting it again. It is cleared below, before the wake-up cases, so that they alone
        // decide when the parts resume.
        car->partsBusy = [&busy] { return busy; };
        Frames(1);
        EXPECT_FALSE(car->PartsPaused());
        EXPECT_EQ(part->frames, frames + 1);
        busy = false;
        Frames(1);
        EXPECT_TRUE(car->PartsPaused());
        car->partsBusy = nullptr;
        const int fixedBefore = part->fixed;

        engine::SceneObject* dropped = nullptr;
        switch (c.wake) {
            case Wake::Driven: Drive(car, 0.02f, 1); break;
            case Wake::Hit: {
                dropped = engine::SceneObject::Create("Crate");
                dropped->transform()->SetPosition(parkedAt + Vector3(0, 1.5f, 0));
                dropped->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
                dropped->AddComponent<engine::Rigidbody>()->SetMass(200);
                // The crate needs time to fall, so this steps until the car wakes, for 1 s at
                // most.
                for (int i = 0; i < 50 && car->IsParkedAsleep(); ++i) Frames(1);
                break;
            }
            case Wake::GroundMoved:
                ground->transform()->SetPosition(ground->transform()->position() + Vector3(0, 0.1f, 0));
                Frames(1);
                break;
            case Wake::GroundGone:
                engine::SceneObject::Destroy(ground);
                Frames(2);
                break;
            case Wake::Moved:
                car->transform()->SetPosition(parkedAt + Vector3(0, 0.3f, 0));
                // Moving the transform does not resume the parts inside the call; the next frame
                // notices it, and the part must already get its fixed update in that frame.
                EXPECT_TRUE(car->PartsPaused());
                Frames(1);
                EXPECT_GT(part->fixed, fixedBefore) << "resumed before the first step after the move";
                break;
        }
        EXPECT_FALSE(car->PartsPaused());
        const int resumedAt = part->fixed;
        Frames(1);
        EXPECT_EQ(part->fixed, resumedAt + 1) << "resumed";
        EXPECT_FALSE(car->IsParkedAsleep());
        EXPECT_FALSE(car->vehicleRigidbody->IsSleeping());
        Frames(25);
        if (c.wake == Wake::Driven) {
            EXPECT_GT(car->Speed(), 0.5f) << "it drives off";
        } else if (c.wake == Wake::GroundMoved) {
            EXPECT_GT(car->transform()->position().y, parkedAt.y + 0.05f) << "lifted with its ground";
        } else if (c.wake == Wake::GroundGone || c.wake == Wake::Moved) {
            // The moved car was raised by 0.3 m, so ending below 0.25 shows it dropped back.
            // Without ground, free fall covers about 1.2 m in 0.5 s, well past the 0.5 m asked
            // for.
            EXPECT_LT(car->transform()->position().y, parkedAt.y + (c.wake == Wake::Moved ? 0.25f : -0.5f)) << "it falls";
        }
        if (dropped) engine::SceneObject::Destroy(dropped);
        engine::SceneObject::Destroy(car->gameObject());
        // In the ground-gone case the object was destroyed earlier, and its pointer must not be
        // used again.
        if (c.wake != Wake::GroundGone) engine::SceneObject::Destroy(ground);
        // Lets the destruction take effect before the next case counts world queries.
        Frames(1);
    }
}

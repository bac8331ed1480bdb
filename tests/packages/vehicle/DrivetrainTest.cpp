// The drivetrain without the physics engine: a car reduced to a point mass on four real wheels
// and a real powertrain, so engine, clutch, gearbox, differential and tyres are checked alone.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "packages/vehicle/Powertrain.h"
#include "packages/vehicle/WheelController.h"
#include "support/EngineFixture.h"

using namespace vehicle;

namespace {

// Moves in one dimension only: speed is the whole motion of the car, and it is fed to the wheels
// and then changed by the forces they return. The wheels belong to scene objects, so the vector
// holds plain pointers to them.
class PointCar : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Wheels 0 and 1 are the front axle, 2 and 3 the rear. Power goes to the front and the
        // handbrake to the rear, and the rear brakes work at 0.7 of the front.
        for (int i = 0; i < 4; ++i) {
            auto* o = engine::SceneObject::Create(i < 2 ? "Front" : "Rear");
            auto* w = o->AddComponent<WheelController>();
            w->axle = i < 2 ? 0 : 1;
            w->powerCoefficient = i < 2 ? 1.0f : 0.0f;  // front-wheel drive
            w->handbrakeCoefficient = i < 2 ? 0.0f : 1.0f;
            w->brakeCoefficient = i < 2 ? 1.0f : 0.7f;
            wheels.push_back(w);
        }
        // Without a running engine the first steps would have nothing to drive the car with.
        pt.engine.StartImmediately();
    }

    // One 0.02 s step: wheels meet the ground at the car's speed, the car moves by their forces.
    void Step(float throttle, float brake = 0) {
        const float dt = 0.02f;
        for (WheelController* w : wheels) {
            // Each wheel carries a quarter of the weight, 1150 * 9.81 / 4 or about 2820 N, with no
            // shift of load under braking or power. Side speed is 0 because the car cannot slide
            // sideways.
            w->BeginTyreStep(speed, 0, mass * 9.81f / 4, 1.0f);
            // Full brake is 2400 on a front wheel and 1680 on a rear one. It is set before
            // Simulate, which is where the wheels use it.
            w->brakeTorque = brake * 2400 * w->brakeCoefficient;
        }
        Powertrain::Inputs in;
        in.throttle = throttle;
        pt.Simulate(dt, 8, in, wheels);
        float force = 0;
        for (WheelController* w : wheels) {
            float fx = 0, fy = 0;
            w->EndTyreStep(fx, fy);
            force += fx;
        }
        // speed * |speed| keeps the sign, so drag opposes motion in both directions. At 100 km/h,
        // 27.8 m/s, it comes to about 315 N.
        force -= 0.5f * 1.2f * 0.68f * speed * std::fabs(speed);  // air drag
        speed += force / mass * dt;
        Transmission::Drive d;
        d.wheelRpm = pt.DrivenWheelRpm();
        d.forwardSpeed = speed;
        d.throttleInput = throttle;
        d.brakeInput = brake;
        pt.transmission.Update(dt, d);
        time += dt;
    }

    float mass = 1150;
    float speed = 0;
    float time = 0;
    Powertrain pt;
    std::vector<WheelController*> wheels;
};

} // namespace

TEST_F(PointCar, AcceleratesThroughTheGearsAndRevsWithinLimits) {
    std::vector<int> gears;
    float maxRpm = 0;
    // The time limit ends the loop for a car that never reaches 100 km/h; it then fails the 14 s
    // check instead of hanging.
    while (speed < 100 / 3.6f && time < 30) {
        Step(1);
        // Only changes are recorded, so holding a gear adds nothing to the list.
        if (gears.empty() || gears.back() != pt.transmission.gear) gears.push_back(pt.transmission.gear);
        maxRpm = std::max(maxRpm, pt.engine.rpm);
    }
    EXPECT_GT(time, 6.0f);
    EXPECT_LT(time, 14.0f);
    ASSERT_GE(gears.size(), 3u);
    // Each entry must be one above the last, which rules out both a skipped gear and a drop back
    // down while accelerating.
    for (std::size_t i = 1; i < gears.size(); ++i) EXPECT_EQ(gears[i], gears[i - 1] + 1);
    EXPECT_LE(maxRpm, pt.engine.maxRpm);
}

TEST_F(PointCar, ChangesDownWhenBrakingAndIdlesAtRest) {
    while (speed < 90 / 3.6f) Step(1);
    const int top = pt.transmission.gear;
    ASSERT_GE(top, 3);
    int lowest = top;
    // time still includes the run up to 90 km/h, so the 60 s limit covers acceleration and braking
    // together.
    while (speed > 0.05f && time < 60) {
        Step(0, 0.5f);
        lowest = std::min(lowest, pt.transmission.gear);
    }
    EXPECT_LE(lowest, 2);
    EXPECT_NEAR(speed, 0, 0.1f);
    // Two more seconds on the brake let the engine speed and clutch settle before they are
    // measured.
    for (int i = 0; i < 100; ++i) Step(0, 0.5f);
    // At rest on the brake the clutch is open and the engine idles.
    EXPECT_NEAR(pt.engine.rpm, pt.engine.idleRpm, 60);
    EXPECT_LT(pt.clutch.engagement, 0.05f);
}

TEST_F(PointCar, EngineDamageCostsAcceleration) {
    // Runs from rest to 60 km/h and returns the seconds taken, up to a limit of 60. The fixture's
    // car is reused, so everything a run leaves behind has to be cleared first.
    auto timeTo = [&](float engineDamage) {
        speed = 0;
        time = 0;
        // A new powertrain drops the last run's damage, gear and engine speed, so the start and
        // the damage have to follow this line or they would be lost.
        pt = Powertrain();
        pt.engine.StartImmediately();
        pt.SetDamage(engineDamage, 0);
        // The wheels are not part of the powertrain and would otherwise enter the next run still
        // spinning.
        for (WheelController* w : wheels) w->angularVelocity = 0;
        while (speed < 60 / 3.6f && time < 60) Step(1);
        return time;
    };
    const float healthy = timeTo(0);
    const float half = timeTo(0.5f);
    const float wrecked = timeTo(1);
    EXPECT_GT(half, healthy * 1.2f);
    // With both factors of 1.2 met, a wrecked engine takes more than 1.44 times as long as a
    // healthy one.
    EXPECT_GT(wrecked, half * 1.2f);
    // A result under the limit also proves that the speed was reached, since a car that falls
    // short returns 60 or more.
    EXPECT_LT(wrecked, 60.0f);  // still drives, slowly
}

// A wheel solves its spin sub-step by sub-step; one that is told the step afresh before each
// sub-step must end every sub-step on the same bits, and its averaged forces too.
TEST_F(EngineFixture, TheSpinOfEachSubStepMatchesAWheelToldTheStepAfresh) {
    // drive and brake hold one torque for each of the eight sub-steps, so a case can change them
    // midway. startSpin is in radians per second: 15 / 0.31 is about 48.4, where the rim of a 0.31
    // m wheel keeps pace with the ground at 15 m/s.
    struct Case {
        const char* name;
        float forwardSpeed, sideSpeed, load, startSpin;
        float drive[8];
        float brake[8];
    };
    const Case cases[] = {
        {"held at rest", 0, 0, 3000, 0, {0, 0, 0, 0, 0, 0, 0, 0}, {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}},
        {"brake let off", 0, 0.3f, 3000, 0, {200, 200, 200, 200, 200, 200, 200, 200}, {2000, 2000, 0, 0, 0, 0, 0, 0}},
        {"drive past the brake", 0, 0, 3000, 0, {0, 0, 0, 3000, 3000, 3000, 3000, 3000},
         {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}},
        {"rolling", 15, 0.8f, 3500, 15 / 0.31f, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"driven", 8, 0, 3500, 8 / 0.31f, {400, 400, 400, 350, 350, 0, 0, -300}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"in the air", 0, 0, 0, 40, {0, 0, 0, 0, 100, 100, 0, 0}, {0, 0, 0, 0, 0, 0, 500, 500}},
    };
    auto* stepped = engine::SceneObject::Create("Stepped")->AddComponent<WheelController>();
    auto* fresh = engine::SceneObject::Create("Fresh")->AddComponent<WheelController>();
    // Comparing the bits is stricter than comparing floats: 0 and -0 count as different, and a NaN
    // can match itself.
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    const float h = 0.02f / 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same two wheels serve all the cases, so both spins are set alike here to drop what
        // the previous case left.
        stepped->angularVelocity = fresh->angularVelocity = c.startSpin;
        // Called once for the eight sub-steps, while the fresh wheel gets the same call before
        // each one. Anything kept from this call must therefore hold good as spin and brake
        // change.
        stepped->BeginTyreStep(c.forwardSpeed, c.sideSpeed, c.load, 1.0f);
        float sumFx = 0, sumFy = 0;
        for (int s = 0; s < 8; ++s) {
            stepped->brakeTorque = c.brake[s];
            stepped->StepSpin(h, c.drive[s]);
            fresh->BeginTyreStep(c.forwardSpeed, c.sideSpeed, c.load, 1.0f);
            fresh->brakeTorque = c.brake[s];
            fresh->StepSpin(h, c.drive[s]);
            float fx = 0, fy = 0;
            fresh->EndTyreStep(fx, fy);
            // The fresh wheel closes a step after every sub-step, so its forces come out one at a
            // time and are summed in order. Dividing by 8, a power of two, adds no rounding at
            // ordinary sizes, so the mean can be compared bit for bit.
            sumFx += fx;
            sumFy += fy;
            EXPECT_EQ(bits(stepped->angularVelocity), bits(fresh->angularVelocity)) << "sub-step " << s;
            EXPECT_EQ(bits(stepped->ReactionTorque()), bits(fresh->ReactionTorque())) << "sub-step " << s;
        }
        float fx = 0, fy = 0;
        stepped->EndTyreStep(fx, fy);
        EXPECT_EQ(bits(fx), bits(sumFx / 8));
        EXPECT_EQ(bits(fy), bits(sumFy / 8));
    }
}

// A tyre retuned between steps grips by its new numbers from the next step on.
TEST_F(EngineFixture, ATyreRetunedBetweenStepsGripsByItsNewNumbers) {
    auto* retuned = engine::SceneObject::Create("Retuned")->AddComponent<WheelController>();
    auto step = [](WheelController* w) {
        // Set anew on each call, so earlier steps leave no spin behind. 12 / 0.31 + 4 is about
        // 42.7 rad/s, a rim speed some 1.24 m/s above the ground's.
        w->angularVelocity = 12 / 0.31f + 4;  // spinning a little faster than the ground
        w->BeginTyreStep(12, 0.5f, 3500, 1.0f);
        for (int s = 0; s < 8; ++s) w->StepSpin(0.02f / 8, 150);
        float fx = 0, fy = 0;
        w->EndTyreStep(fx, fy);
        return std::pair{fx, fy};
    };
    // One step with the original tyre comes first, so that values worked out from the old numbers
    // would show up if they were still used later.
    step(retuned);
    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type. The changes add up, so the third round runs with all three in force.
    for (auto tune : {+[](TyreFriction& t) { t.peakSlip = 0.04f; }, +[](TyreFriction& t) { t.peakSlipAngle = 3; },
                      +[](TyreFriction& t) { t.slidingFriction = 0.45f; }}) {
        tune(retuned->tyre);
        auto* fresh = engine::SceneObject::Create("Fresh")->AddComponent<WheelController>();
        // The new wheel gets the same tyre before its first step, so it has never worked with
        // other numbers and serves as the reference.
        fresh->tyre = retuned->tyre;
        const auto [fx, fy] = step(retuned);
        const auto [fx0, fy0] = step(fresh);
        // Both wheels do the same arithmetic from the same start, so the forces must be equal
        // exactly, with no tolerance.
        EXPECT_EQ(fx, fx0);
        EXPECT_EQ(fy, fy0);
        EXPECT_EQ(retuned->isSkiddingLongitudinally, fresh->isSkiddingLongitudinally);
    }
}

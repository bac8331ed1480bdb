// Engine, gearbox, clutch, differential, steering and tyre on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "packages/vehicle/CarEngine.h"
#include "packages/vehicle/Clutch.h"
#include "packages/vehicle/Differential.h"
#include "packages/vehicle/Steering.h"
#include "packages/vehicle/Transmission.h"
#include "packages/vehicle/TyreFriction.h"

using namespace vehicle;

TEST(TyreFriction, PeaksAtThePeakSlipAndSettlesAtTheSlidingLevel) {
    TyreFriction t;
    EXPECT_FLOAT_EQ(t.Curve(0), 0);
    // The curve works in slip relative to the peak, so 1 is the peak itself and gives full grip;
    // less slip or more slip must both give less.
    EXPECT_NEAR(t.Curve(1), 1, 1e-4f);
    EXPECT_LT(t.Curve(0.8f), 1);
    EXPECT_LT(t.Curve(1.3f), 1);
    EXPECT_NEAR(t.Curve(200), t.slidingFriction, 0.02f);
    // Odd symmetry: braking slip gives the same force as driving slip, with the sign turned.
    EXPECT_FLOAT_EQ(t.Curve(-0.5f), -t.Curve(0.5f));
    // In newtons: the peak of the rolling direction at the peak slip, the force opposing slide.
    const auto f = t.Evaluate(t.peakSlip, 0, 4000);
    EXPECT_NEAR(f.longitudinal, 4000, 1);
    EXPECT_NEAR(f.lateral, 0, 1e-3f);
    // Evaluate() takes the tangent of the slip angle, not the angle, so the peak angle is
    // converted from degrees first. The side force comes out negative because it opposes the
    // slide.
    const float tanPeak = std::tan(t.peakSlipAngle * 3.14159265f / 180);
    EXPECT_NEAR(t.Evaluate(0, tanPeak, 4000).lateral, -4000, 1);
    EXPECT_EQ(t.Evaluate(0.5f, 0.2f, 0).longitudinal, 0);
}

TEST(TyreFriction, ALockedWheelLosesItsSideGrip) {
    TyreFriction t;
    const float tanAngle = std::tan(5.0f * 3.14159265f / 180);
    const float rolling = std::fabs(t.Evaluate(0, tanAngle, 4000).lateral);
    // A slip of -1 is a wheel that stands still while the car moves. Grip is shared between the
    // two directions, so the long slip uses up nearly all of what would hold the car sideways at 5
    // degrees.
    const float locked = std::fabs(t.Evaluate(-1, tanAngle, 4000).lateral);
    EXPECT_GT(rolling, 2500);
    EXPECT_LT(locked, rolling * 0.25f);
}

// The wheel-spin solve asks for the rolling-direction force alone; it must be Evaluate's, bit for
// bit, or the solve would take other turns than the full evaluation.
TEST(TyreFriction, TheRollingForceAloneMatchesEvaluateToTheBit) {
    TyreFriction soft, hard;
    hard.peakSlip = 0.04f;
    hard.slidingFriction = 0.45f;
    hard.forwardGrip = 1.3f;
    for (const TyreFriction* t : {&soft, &hard}) {
        const TyreFriction::Shape shape = t->MakeShape();
        // The values cover zero, a tiny slip, both signs and slips far past the peak, each with
        // and without load, so that special cases near zero are compared as well.
        for (float tanAngle : {0.0f, -0.03f, 0.4f, 3.0f})
            for (float slip : {0.0f, 1e-12f, -0.002f, 0.05f, -0.1f, 0.37f, -2.5f, 40.0f})
                for (float maxForce : {0.0f, 3200.0f}) {
                    // The sideways slip is scaled here as the caller must do it. The order of
                    // operations matters, because a different rounding would already break the bit
                    // comparison.
                    const float sy = tanAngle / shape.peakY;
                    const float alone = t->Longitudinal(shape, slip, sy, maxForce);
                    const float full = t->Evaluate(shape, slip, tanAngle, maxForce).longitudinal;
                    // Comparing bytes is stricter than ==, which treats 0 and -0 as equal and a
                    // NaN as unequal even to itself.
                    EXPECT_EQ(std::memcmp(&alone, &full, sizeof(float)), 0) << slip << " " << tanAngle << " " << maxForce;
                }
    }
}

TEST(CarEngine, TorqueCurvePowerAndDamage) {
    CarEngine e;
    e.torqueCurve = {{1000, 100}, {4000, 160}, {6000, 120}};
    // Outside the listed points the curve holds its end value; between them it is linear, so 2500,
    // halfway from 1000 to 4000, gives 130.
    EXPECT_FLOAT_EQ(e.CurveTorque(500), 100);
    EXPECT_FLOAT_EQ(e.CurveTorque(2500), 130);
    EXPECT_FLOAT_EQ(e.CurveTorque(9000), 120);
    float at = 0;
    const float peak = e.PeakPower(&at);
    // Power peaks later than torque: 120 × 6000 = 720000 is more than 160 × 4000 = 640000,
    // although the torque has already fallen. The factor π / 30 below turns rpm into rad/s.
    EXPECT_GT(at, 4000);
    EXPECT_NEAR(peak, e.CurveTorque(at) * at * 3.14159265f / 30, 1);
    EXPECT_EQ(e.CombustionTorque(4000, 1), 0);  // not running
    e.StartImmediately();
    EXPECT_FLOAT_EQ(e.CombustionTorque(4000, 1), 160);
    EXPECT_FLOAT_EQ(e.CombustionTorque(4000, 0.5f), 80);
    e.SetDamage(1);
    EXPECT_NEAR(e.CombustionTorque(4000, 1), 160 * (1 - e.damagePowerLoss), 1e-3f);
    e.SetDamage(7);
    // Damage is clamped to 1, and a NaN leaves the last value in place.
    EXPECT_FLOAT_EQ(e.damage, 1);
    e.SetDamage(NAN);
    EXPECT_FLOAT_EQ(e.damage, 1);
}

TEST(CarEngine, IdlesByItselfAndTheLimiterCutsTheThrottle) {
    CarEngine e;
    int starts = 0, stops = 0;
    e.onStart.AddListener([&] { ++starts; });
    e.onStop.AddListener([&] { ++stops; });
    e.StartEngine();
    // StartEngine() only begins the start; the engine counts as running some time later, once it
    // has been stepped. StartImmediately() skips that wait.
    EXPECT_FALSE(e.isRunning);
    auto run = [&](float throttle, float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) {
            e.UpdateThrottle(throttle, 0.02f);
            // Eight sub-steps of 0.0025 s make up the 0.02 s for which the throttle is updated
            // once, and the zero leaves the engine turning freely.
            for (int s = 0; s < 8; ++s) e.Integrate(0.0025f, 0);
        }
    };
    run(0, 1);
    EXPECT_TRUE(e.isRunning);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(e.rpm, e.idleRpm, 60);
    bool limited = false;
    // Checked after every 0.02 s, because the limiter may cut in and out and an overshoot above
    // maxRpm might last only a moment.
    for (int i = 0; i < 100; ++i) {
        run(1, 0.02f);
        limited |= e.revLimiterActive;
        EXPECT_LE(e.rpm, e.maxRpm);
    }
    EXPECT_TRUE(limited);
    EXPECT_GT(e.rpm, e.revLimiterRpm - 700);
    e.StopEngine();
    EXPECT_EQ(stops, 1);
    run(0, 8);
    EXPECT_FLOAT_EQ(e.rpm, 0);
    // A copy of the engine (a template copy) has no listeners of its own.
    CarEngine copy = e;
    copy.StartImmediately();
    // If the copy had kept the listener, this start would have raised the counter to 2, and a car
    // made from a template would call back into the template's owner.
    EXPECT_EQ(starts, 1);
}

TEST(Clutch, ClosesAsTheEngineRevsAndOpensForChanges) {
    Clutch c;
    // The arguments are engine rpm, idle rpm, throttle, pedal, whether a change is under way, and
    // the time step. A step of 1 s gives the clutch time to reach its target at once.
    c.UpdateEngagement(850, 850, 0, 0, false, 1);
    EXPECT_FLOAT_EQ(c.engagement, 0);
    c.UpdateEngagement(5000, 850, 1, 0, false, 1);
    EXPECT_FLOAT_EQ(c.engagement, 1);
    // Opening takes effect within a single 0.02 s step, unlike closing, so drive is cut as soon as
    // a change begins.
    c.UpdateEngagement(5000, 850, 1, 0, true, 0.02f);
    EXPECT_FLOAT_EQ(c.engagement, 0);
    // It closes over a moment, not at once.
    c.UpdateEngagement(5000, 850, 1, 0, false, 0.02f);
    EXPECT_NEAR(c.engagement, c.engagementRate * 0.02f, 1e-5f);
    c.UpdateEngagement(5000, 850, 1, 1, false, 0.02f);  // pedal down
    EXPECT_FLOAT_EQ(c.engagement, 0);
    // Light throttle closes it at lower rpm than full throttle.
    Clutch light, full;
    light.UpdateEngagement(1800, 850, 0.2f, 0, false, 1);
    full.UpdateEngagement(1800, 850, 1, 0, false, 1);
    // At the same 1800 rpm full throttle keeps the clutch slipping more, which lets the engine rev
    // up before it takes the whole load.
    EXPECT_GT(light.engagement, full.engagement);
}

TEST(Differential, OpenLockedAndLimitedSlip) {
    Differential d;
    // An open differential passes nothing between its wheels, even at 20 against 10 rad/s.
    EXPECT_EQ(d.LockingTorque(0.0025f, 20, 1, 10, 1, 300), 0);
    d.type = Differential::Type::Locked;
    // With both inertias at 1, the wheels meet at 15 rad/s, so each must change by 5 within 0.0025
    // s, which takes a torque of about 2000.
    const float lock = d.LockingTorque(0.0025f, 20, 1, 10, 1, 300);
    // Enough to bring both wheels to one speed within the sub-step.
    const float a = 20 - lock * 0.0025f, b = 10 + lock * 0.0025f;
    EXPECT_NEAR(a, b, 0.2f);
    d.type = Differential::Type::LimitedSlip;
    const float lsd = d.LockingTorque(0.0025f, 20, 1, 10, 1, 300);
    // The limited-slip type transfers only up to a cap, the preload plus a share of the 300 of
    // input torque. Swapping the wheel speeds turns the sign, so torque goes from the faster wheel
    // to the slower one.
    EXPECT_FLOAT_EQ(lsd, d.preload + d.biasRatio * 300);
    EXPECT_FLOAT_EQ(d.LockingTorque(0.0025f, 10, 1, 20, 1, 300), -lsd);
}

TEST(Steering, FollowsAtItsRateAndTightensLessAtSpeed) {
    Steering s;
    EXPECT_FLOAT_EQ(s.MaxAngleAt(0), s.maximumSteerAngle);
    EXPECT_LT(s.MaxAngleAt(15), s.maximumSteerAngle);
    EXPECT_LT(s.MaxAngleAt(30), s.MaxAngleAt(15));
    // Beyond some speed the limit stops shrinking and stays at highSpeedSteerFactor of the full
    // angle.
    EXPECT_NEAR(s.MaxAngleAt(100), s.maximumSteerAngle * s.highSpeedSteerFactor, 1e-4f);
    s.Update(1, 0, 0.05f);
    EXPECT_NEAR(s.angle, s.degreesPerSecond * 0.05f, 1e-4f);
    for (int i = 0; i < 50; ++i) s.Update(1, 0, 0.05f);
    EXPECT_FLOAT_EQ(s.angle, s.maximumSteerAngle);
    for (int i = 0; i < 50; ++i) s.Update(-1, 30, 0.05f);
    // Full lock at 30 m/s ends at the smaller limit for that speed, not at the standing maximum.
    EXPECT_FLOAT_EQ(s.angle, -s.MaxAngleAt(30));
    s.Update(NAN, 30, 1);
    // A NaN input counts as centred steering, and 1 s is enough to return there from the limit.
    EXPECT_FLOAT_EQ(s.angle, 0);
}

namespace {
// Runs the automatic for a while at one state of the car.
void Hold(Transmission& t, float seconds, float wheelRpm, float speed, float throttle, float brake,
          TransmissionType type = TransmissionType::Automatic) {
    // The car's state stays fixed for the whole time: a gear change here does not alter wheel
    // speed, so the engine rpm it implies jumps with each new ratio.
    Transmission::Drive d{wheelRpm, speed, throttle, brake, type};
    for (float s = 0; s < seconds; s += 0.02f) t.Update(0.02f, d);
}
} // namespace

TEST(Transmission, AutomaticChangesByTheRpmTheWheelsGive) {
    Transmission t;
    const float perGear = t.finalGearRatio;
    // 1st at 6500 rpm under full throttle: up. Light throttle changes up much earlier.
    Hold(t, 1, 6500 / (t.GearRatio(1) * perGear), 12, 1, 0);
    EXPECT_EQ(t.gear, 2);
    Transmission light;
    Hold(light, 1, 3000 / (light.GearRatio(1) * perGear), 5, 0.1f, 0);
    EXPECT_EQ(light.gear, 2);
    Transmission held;
    // The same 3000 rpm that moved the light-throttle box into second leaves this one in first, so
    // the throttle alone decides.
    Hold(held, 1, 3000 / (held.GearRatio(1) * perGear), 5, 1, 0);
    EXPECT_EQ(held.gear, 1);
    // Low rpm in 4th: down, one gear at a time, each change taking its time.
    t.ShiftInto(4);
    Hold(t, 0.1f, 0, 10, 0, 0);
    EXPECT_TRUE(t.isShifting);
    // While a change is under way the total ratio is zero, so no torque passes between engine and
    // wheels.
    EXPECT_EQ(t.TotalRatio(), 0);
    Hold(t, 0.3f, 1000 / (t.GearRatio(4) * perGear), 10, 0, 0);
    EXPECT_FALSE(t.isShifting);
    // The time allows one further change but not two: the gear must be 3, not lower, even though
    // the wheels keep turning as slowly as before.
    Hold(t, 1.2f, 1000 / (t.GearRatio(4) * perGear), 10, 0, 0);
    EXPECT_EQ(t.gear, 3);
    EXPECT_NEAR(t.TotalRatio(), t.GearRatio(3) * perGear, 1e-5f);
}

TEST(Transmission, AutomaticTakesReverseOnTheBrakeAtRestAndDriveOnTheThrottle) {
    Transmission t;
    Hold(t, 0.2f, 0, 0, 0, 1);
    EXPECT_EQ(t.gear, 1);  // not held long enough yet
    // The hold adds up across calls: 0.2 s was too short, 0.7 s in all is enough.
    Hold(t, 0.5f, 0, 0, 0, 1);
    EXPECT_EQ(t.gear, -1);
    EXPECT_LT(t.GearRatio(-1), 0);
    Hold(t, 1, 0, 0, 1, 0);
    EXPECT_EQ(t.gear, 1);
    // Moving forward, the brake never selects reverse.
    Hold(t, 2, 300, 8, 0, 1);
    EXPECT_GE(t.gear, 1);
    // A manual box does none of this.
    Transmission m;
    Hold(m, 2, 0, 0, 0, 1, TransmissionType::Manual);
    Hold(m, 2, 2000, 20, 1, 0, TransmissionType::Manual);
    EXPECT_EQ(m.gear, 1);
    m.ShiftInto(9);
    // Requests beyond the gears the box has are clamped to the highest forward or reverse gear
    // instead of being refused.
    EXPECT_EQ(m.gear, m.ForwardGearCount());
    m.ShiftInto(-5);
    EXPECT_EQ(m.gear, -m.ReverseGearCount());
    m.ShiftInto(0);
    EXPECT_EQ(m.gear, 0);
    // Neutral is taken at once, without the time that a change into a gear needs.
    EXPECT_FALSE(m.isShifting);
}

TEST(Transmission, DamageMakesChangesSlowerAndSomeFail) {
    auto failures = [](float damage) {
        Transmission t;
        t.SetDamage(damage);
        for (int i = 0; i < 200; ++i) {
            t.ShiftInto(i % 2 ? 3 : 2);
            // Runs just past the end of each change, so the next request does not cut into it.
            // Manual mode keeps the automatic from choosing gears in between, and alternating 2
            // and 3 makes each request a real change.
            Hold(t, t.ShiftDuration() + 0.02f, 0, 10, 0, 0, TransmissionType::Manual);
        }
        return t.failedShifts;
    };
    EXPECT_EQ(failures(0), 0);
    const int some = failures(0.5f);
    const int many = failures(1);
    EXPECT_GT(some, 20);
    EXPECT_GT(many, some);
    Transmission t;
    t.SetDamage(1);
    EXPECT_GT(t.ShiftDuration(), 2.5f * t.shiftDuration);
    EXPECT_LT(t.Efficiency(), t.efficiency);
    // A failed change ends in neutral; the automatic picks a gear again after a pause.
    int failed = 0;
    t.onShiftFailed.AddListener([&](int) { ++failed; });
    // Stops at the first failure, so the box is left in the state that failure produced. The limit
    // of 20 tries ends the loop if none fails, and the assert then reports it.
    for (int i = 0; i < 20 && failed == 0; ++i) {
        t.ShiftInto(i % 2 ? 3 : 2);
        Hold(t, t.ShiftDuration() + 0.01f, 0, 10, 0, 0, TransmissionType::Manual);
    }
    ASSERT_EQ(failed, 1);
    EXPECT_EQ(t.gear, 0);
    int tries = 0;
    // Counts only changes into forward gears. In the first second the automatic has to wait in
    // neutral; by the end of the next it must have tried at least once.
    t.onShift.AddListener([&](int, int to) { tries += to > 0; });
    Hold(t, 1, 500, 12, 0.5f, 0);
    EXPECT_EQ(tries, 0);  // it waits first
    Hold(t, 1, 500, 12, 0.5f, 0);
    EXPECT_GE(tries, 1);
}

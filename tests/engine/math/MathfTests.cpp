/*
 * Checks the scalar helpers: angles that wrap at 360, interpolation, repetition, rounding and the
 * damped spring. Most checks run through small tables that share one row type. The spring test
 * instead carries position and velocity from step to step, so its later checks depend on the
 * earlier loops.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"

using engine::Mathf;

namespace {

// The tables reuse these fields: t is a blend factor for the lerps, a largest step for the move
// functions and unused by DeltaAngle.
struct AngleCase {
    float a, b, t, expected;
};

TEST(Mathf, DeltaAngleTakesTheShortWayAcrossTheSeam) {
    // The raw difference is brought into the half turn on either side: 350 - 10 = 340 becomes -20.
    // An exact half turn reads +180, even from -540.
    const AngleCase cases[] = {
        {10, 350, 0, -20}, {350, 10, 0, 20},  {0, 180, 0, 180},  {0, 190, 0, -170},
        {720, 10, 0, 10},  {-170, 170, 0, -20}, {45, 45, 0, 0},  {0, -540, 0, 180},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f) << c.a << " -> " << c.b;
        EXPECT_GE(Mathf::DeltaAngle(c.a, c.b), -180.0f);
        EXPECT_LE(Mathf::DeltaAngle(c.a, c.b), 180.0f);
    }
}

TEST(Mathf, LerpAngleGoesTheShortWayAndClampsT) {
    // The result is a plus a share of the short difference and is not wrapped: 350 + 0.5 * 20
    // gives 360, not 0.
    const AngleCase cases[] = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {350, 10, 0.25f, 355},
        {0, 90, 2.0f, 90},    {0, 90, -1.0f, 0},  {170, -170, 0.5f, 180},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << " -> " << c.b << " at " << c.t;
}

TEST(Mathf, MoveTowardsStopsAtTarget) {
    // A negative step moves away from the target, so the last row goes from 0 to -2.
    const AngleCase cases[] = {
        // a = current, b = target, t = max delta
        {0, 10, 3, 3}, {0, 10, 30, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {0, 10, -2, -2},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.a, c.b, c.t), c.expected) << c.a << " " << c.b;

    // A step larger than the gap returns the target as given: 350 towards 10 by 30 gives 10, not
    // 370.
    const AngleCase angles[] = {{350, 10, 5, 355}, {350, 10, 30, 10}, {10, 350, 5, 5}, {0, 180, 90, 90}};
    for (const auto& c : angles)
        EXPECT_NEAR(Mathf::MoveTowardsAngle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << " " << c.b;
}

TEST(Mathf, LerpClampsTAndInverseLerpInverts) {
    const AngleCase cases[] = {{0, 10, 0.25f, 2.5f}, {0, 10, 1.5f, 10}, {0, 10, -0.5f, 0}, {10, 0, 0.25f, 7.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.expected) << c.t;
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
    // A falling range works too: (12 - 20) / (10 - 20) = 0.8.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20, 10, 12), 0.8f);
    // An empty range gives 0 instead of dividing 0 by 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f); // t^2 (3 - 2t) = 0.15625
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 2.0f), 10.0f);
}

TEST(Mathf, RepeatPingPongSignAndRounding) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1);
    // The result stays in the range for negative input, where fmod would give -1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    // The value climbs to 3 and falls back, so 4 reads 2; the cycle is 6 long, so 7 reads 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(7, 3), 1);
    EXPECT_FLOAT_EQ(Mathf::Sign(0.0f), 1);
    EXPECT_FLOAT_EQ(Mathf::Sign(-2.0f), -1);
    // Halves go to the even neighbour.
    const float halves[][2] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.6f, 3}};
    for (const auto& h : halves) {
        EXPECT_FLOAT_EQ(Mathf::Round(h[0]), h[1]) << h[0];
        EXPECT_EQ(Mathf::RoundToInt(h[0]), static_cast<int>(h[1])) << h[0];
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Mathf::IsFinite(Mathf::Infinity));
    EXPECT_FALSE(Mathf::IsFinite(std::nanf("")));
}

TEST(Mathf, SmoothDampFollowsACriticallyDampedSpring) {
    // From rest, x(t) = target - d (1 + w t) e^(-w t) with w = 2 / smoothTime: 10 - 10 * 3 e^-2 at t = 0.3 s.
    float x = 0.0f, velocity = 0.0f;
    // Velocity is both input and output and must be passed on between calls. 15 steps of 0.02 make
    // 0.3 s, where w t = 2 and x is about 5.94.
    for (int i = 0; i < 15; ++i) x = Mathf::SmoothDamp(x, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.02f);
    EXPECT_NEAR(x, 10.0f - 30.0f * std::exp(-2.0f), 0.02f);
    EXPECT_GT(velocity, 0.0f);

    // Never passes the target, and settles on it.
    float last = x;
    for (int i = 0; i < 500; ++i) {
        x = Mathf::SmoothDamp(x, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_LE(x, 10.0f);
        ASSERT_GE(x, last);
        last = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    EXPECT_NEAR(velocity, 0.0f, 1e-3f);

    // The speed limit holds over a long move, and a zero time step changes nothing.
    x = 0.0f;
    velocity = 0.0f;
    for (int i = 0; i < 100; ++i) x = Mathf::SmoothDamp(x, 100.0f, velocity, 0.3f, 2.0f, 0.02f);
    // 100 steps of 0.02 last 2 s, so a limit of 2 units per second allows at most 4.
    EXPECT_LE(x, 2.0f * 2.0f);
    // Speeding up from rest costs about one smoothTime of travel: 2 * 1.7 = 3.4, less a margin of
    // 0.1.
    EXPECT_GT(x, 2.0f * (2.0f - 0.3f) - 0.1f);
    const float before = velocity;
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(x, 100.0f, velocity, 0.3f, 2.0f, 0.0f), x);
    EXPECT_FLOAT_EQ(velocity, before);
}

} // namespace

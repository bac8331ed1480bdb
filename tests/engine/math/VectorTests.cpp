/*
 * Runs the vector types through small worked inputs that pin down both the formulas and the
 * conventions: the axis directions, the sign of turns, and the results for zero or out-of-range
 * input. Larger groups of cases sit in local tables whose loop prints the inputs of a failing row.
 * Results that pick up rounding are mostly compared with Near or a tolerance, while EXPECT_EQ
 * marks results expected to be exact, such as a clamped end or a zero vector. The tests share one
 * constant and no changing state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using mathtest::Near;

namespace {

// Sine and cosine of 45 degrees, about 0.7071: both components of a unit vector half way between
// two axes.
const float kSqrtHalf = std::sqrt(0.5f);

TEST(Vector, NormalizingLengthUpTo1e5GivesZero) {
    struct Case {
        Vector3 v, expected;
    };
    // The limit is inclusive: a length of 1e-5 gives zero, while 2e-5 still gives a full unit
    // vector.
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 2e-5f, 0}, {0, 1, 0}},
        {{1e-5f, 0, 0}, Vector3::zero()},
        {{0, 0, -9e-6f}, Vector3::zero()},
        {Vector3::zero(), Vector3::zero()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(c.v.normalized(), c.expected)) << c.v;
        Vector3 inPlace = c.v;
        inPlace.Normalize();
        EXPECT_EQ(inPlace, c.v.normalized());
    }
    EXPECT_EQ(Vector2(1e-5f, 0).normalized(), Vector2::zero());
    EXPECT_TRUE(Near(Vector2(0, -3).normalized(), Vector2(0, -1)));
    EXPECT_EQ(Vector4(0, 0, 0, 1e-5f).normalized(), Vector4::zero());
    EXPECT_TRUE(Near(Vector4(0, 0, 0, 2).normalized(), Vector4(0, 0, 0, 1)));
}

TEST(Vector, AngleIsZeroWithAZeroVectorAndPreciseWhenSmall) {
    struct Case {
        Vector3 a, b;
        float degrees;
    };
    // The last row turns by 1e-4 radians, which is 0.0057295779 degrees. The cosine of so small an
    // angle rounds to 1 in a float, so an arc cosine of the dot product would give 0 and miss the
    // tolerance.
    const Case cases[] = {
        {Vector3::right(), Vector3::up(), 90},
        {Vector3::right(), Vector3::left(), 180},
        {{1, 1, 0}, {2, 0, 0}, 45},
        {Vector3::zero(), Vector3::up(), 0},
        {Vector3::up(), Vector3::zero(), 0},
        {Vector3::zero(), {-1, -1, -1}, 0},
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.degrees, 1e-5f) << c.a << " " << c.b;

    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right(), {-1, 1}), 135);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::zero(), {-1, -1}), 0);
    // In the plane a counterclockwise turn is positive, so swapping the arguments flips the sign.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90);
    // Turning forward to the right about up is positive (the same sense as a positive yaw).
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90);
}

TEST(Vector, CrossFollowsXRightYUpZForward) {
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    // Swapping the operands negates the product, so up with right points back instead of forward.
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::right()), Vector3::back());
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right()), Vector2::up());
}

TEST(Vector, LerpClampsTAndMoveTowardsStopsAtTarget) {
    const Vector3 a(1, 2, 3), b(5, 6, 7);
    EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(3, 4, 5));
    // Without the clamp t = 2 runs past b: 1 + 2 * (5 - 1) = 9 in x.
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), Vector3(9, 10, 11));
    EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 7.0f), Vector2(2, 4));
    EXPECT_EQ(Vector4::Lerp({}, {2, 4, 6, 8}, -3.0f), Vector4::zero());

    // The target is 5 away, so a step of 2.5 covers half of the way. A step equal to or longer
    // than the distance must land exactly on the target.
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 2.5f), {0, 1.5f, 2}));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 5.0f), Vector3(0, 3, 4));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 100.0f), Vector3(0, 3, 4));
    EXPECT_TRUE(Near(Vector2::MoveTowards({1, 1}, {1, 11}, 4.0f), {1, 5}));
    EXPECT_TRUE(Near(Vector4::MoveTowards({}, {0, 0, 0, 10}, 4.0f), {0, 0, 0, 4}));
}

TEST(Vector, SlerpTurnsDirectionsAndBlendsLengths) {
    struct Case {
        Vector3 a, b;
        float t;
        Vector3 expected;
    };
    // Direction and length blend separately: lengths 2 and 4 give 3 at t = 0.5, along the 45
    // degree direction. A zero start has no direction and takes the other vector's, with length
    // 0.25 * 4 = 1.
    const Case cases[] = {
        {Vector3::right(), Vector3::forward(), 0.5f, {kSqrtHalf, 0, kSqrtHalf}},
        {{2, 0, 0}, {0, 0, 4}, 0.5f, {3 * kSqrtHalf, 0, 3 * kSqrtHalf}},
        {Vector3::right(), Vector3::up(), 1.0f / 3.0f, {std::cos(engine::Mathf::PI / 6), 0.5f, 0}},
        {Vector3::right(), Vector3::up(), 1.5f, Vector3::up()},
        {Vector3::right(), Vector3::up(), -1.0f, Vector3::right()},
        {Vector3::zero(), {0, 4, 0}, 0.25f, {0, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_TRUE(Near(Vector3::Slerp(c.a, c.b, c.t), c.expected)) << c.a << " " << c.b << " " << c.t;

    // Opposite directions still pass through a unit vector at right angles.
    const Vector3 mid = Vector3::Slerp(Vector3::right(), Vector3::left(), 0.5f);
    EXPECT_NEAR(mid.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(mid, Vector3::right()), 0.0f, 1e-5f);
}

TEST(Vector, ProjectReflectAndClampMagnitude) {
    // The length of the vector projected onto cancels out: 10 / 25 * 5 = 2. A zero vector there
    // must give zero, not a division by zero.
    EXPECT_TRUE(Near(Vector3::Project({1, 2, 3}, {0, 5, 0}), {0, 2, 0}));
    EXPECT_EQ(Vector3::Project({1, 2, 3}, Vector3::zero()), Vector3::zero());
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector2::Reflect({1, -1}, Vector2::up()), {1, 1}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 10.0f), Vector3(3, 4, 0));
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {4, 2, 6}), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {4, 2, 6}), Vector3(4, 5, 6));
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
}

TEST(Vector, ComponentsOperatorsAndFiniteness) {
    Vector3 v(1, 2, 3);
    v[2] = 7;
    EXPECT_EQ(v, Vector3(1, 2, 7));
    EXPECT_FLOAT_EQ(v[1], 2);
    // With v = (1, 2, 7) the z component is 14 - 3.5 - 7 = 3.5.
    EXPECT_EQ(2.0f * v - v / 2.0f + -v, Vector3(0.5f, 1, 3.5f));
    v += {1, 1, 1};
    v *= 2.0f;
    EXPECT_EQ(v, Vector3(4, 6, 16));
    EXPECT_NE(v, Vector3(4, 6, 16.0001f));
    EXPECT_TRUE(v.IsFinite());
    EXPECT_FALSE(Vector3(0, engine::Mathf::Infinity, 0).IsFinite());
    EXPECT_FALSE(Vector2(std::nanf(""), 0).IsFinite());
}

TEST(Vector, SmoothDampMovesAlongTheLineLikeTheScalarSpring) {
    // Same spring as the scalar case, along a diagonal: 10 - 30 e^-2 of the way after 0.3 s.
    const Vector3 target = Vector3(1, 2, 2) / 3.0f * 10.0f;
    Vector3 x, velocity;
    // Fifteen steps of 0.02 s make up the smoothing time of 0.3 s. The velocity is passed back in
    // at each step, since the spring's state lives in the caller's variable.
    for (int i = 0; i < 15; ++i) x = Vector3::SmoothDamp(x, target, velocity, 0.3f, engine::Mathf::Infinity, 0.02f);
    EXPECT_NEAR(x.magnitude(), 10.0f - 30.0f * std::exp(-2.0f), 0.02f);
    EXPECT_NEAR(Vector3::Angle(x, target), 0.0f, 0.01f);
    for (int i = 0; i < 500; ++i) x = Vector3::SmoothDamp(x, target, velocity, 0.3f, engine::Mathf::Infinity, 0.02f);
    EXPECT_TRUE(Near(x, target, 1e-4f));
}

} // namespace

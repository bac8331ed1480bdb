/*
 * Checks rotations by what they do to known vectors and by the angle between them rather than by
 * raw components, because q and -q are the same rotation. The tests cover conversion from and to
 * Euler angles and axis and angle, then composition, inverse and interpolation, and finally
 * building rotations from directions. Angles are in degrees, +z is forward, and in a product the
 * right operand acts first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/math/Quaternion.h"

using engine::Quaternion;
using engine::Vector3;
using mathtest::Near;
using mathtest::SameRotation;

namespace {

const float kHalfRoot2 = std::sqrt(0.5f);

// Flips all four components, which gives the same rotation stored with the other sign. The tests
// use it to check that a function does not depend on which of the two it gets.
Quaternion Negated(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
    struct Case {
        Vector3 euler, input, expected;
    };
    // Rows with one angle fix the direction of each turn; the rows with two angles fix the order,
    // because a wrong order sends the same input elsewhere.
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // yaw right
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},   // pitch nose down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},       // roll
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},  // pitch first, then yaw leaves down alone
        {{90, 90, 0}, Vector3::right(), Vector3::back()},    // (yaw first would give up)
        {{0, 90, 90}, Vector3::right(), Vector3::up()},      // roll first, then yaw (yaw first: back)
        {{90, 0, 90}, Vector3::right(), Vector3::forward()}, // roll to up, pitch up to forward
        {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected)) << c.euler << " on " << c.input;

    // Read from the right: roll 50 about z, pitch 30 about x, then yaw 40 about y, which matches
    // Euler(30, 40, 50) with its x, y, z arguments.
    const Quaternion product = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                               Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(SameRotation(Quaternion::Euler(30, 40, 50), product, 1e-3f));
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 euler, expected;
    };
    // Pitch reads back no further than straight down or up, so 100 becomes 80 with yaw and roll
    // turned by 180. In gimbal lock only one combined turn is left: 30 - 20 = 10 at +90 and 30 +
    // 20 = 50 at -90.
    const Case cases[] = {
        {{30, 40, 50}, {30, 40, 50}},
        {{-30, -40, -50}, {330, 320, 310}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, -720, 0}, {0, 0, 0}},
        {{100, 0, 0}, {80, 180, 180}}, // past straight down, read back as the equivalent turn
        {{90, 30, 0}, {90, 30, 0}},    // gimbal lock: roll reads back 0 ...
        {{90, 30, 20}, {90, 10, 0}},   // ... and yaw - roll goes to yaw at pitch +90
        {{-90, 30, 20}, {270, 50, 0}}, // ... yaw + roll at pitch -90
    };
    for (const auto& c : cases) {
        const Vector3 back = Quaternion::Euler(c.euler).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // The upper end is exclusive, so a full turn has to read as 0.
            EXPECT_GE(back[i], 0.0f) << c.euler;
            EXPECT_LT(back[i], 360.0f) << c.euler;
            // 359.9999 and 0 are the same reading.
            EXPECT_NEAR(engine::Mathf::DeltaAngle(back[i], c.expected[i]), 0.0f, 2e-3f) << c.euler << " read " << back;
        }
    }
    // A hair below zero must not read back as 360.
    const Vector3 tiny = Quaternion::Euler(0, -1e-5f, 0).eulerAngles();
    // Floats near 360 are about 3e-5 apart, so adding 360 to -1e-5 rounds to 360 itself. A plain
    // wrap would therefore break the upper limit.
    EXPECT_GE(tiny.y, 0.0f);
    EXPECT_LT(tiny.y, 360.0f);
}

TEST(Quaternion, EulerAnglesRebuildTheRotationEverywhere) {
    // Eleven values on three axes give 1331 rotations, among them pitch at exactly -90 and 90 and,
    // at 89.9, just short of the lock.
    const float angles[] = {-170, -90, -45, -0.5f, 0, 30, 89.9f, 90, 135, 180, 300};
    for (float x : angles)
        for (float y : angles)
            for (float z : angles) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                const Vector3 e = q.eulerAngles();
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(e[i], 0.0f);
                    ASSERT_LT(e[i], 360.0f);
                }
                // Compares rotations, not angles, because several angle triples describe one
                // rotation and the reading may pick another than the input.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.02f)) << Vector3(x, y, z) << " read " << e;
            }
}

TEST(Quaternion, AngleAxisAndBack) {
    const Quaternion q = Quaternion::AngleAxis(30, {0, 2, 0}); // axis length does not matter
    // A yaw of 30 takes forward to (sin 30, 0, cos 30).
    EXPECT_TRUE(Near(q * Vector3::forward(), {0.5f, 0, std::cos(engine::Mathf::PI / 6)}));

    struct Case {
        float degrees;
        Vector3 axis;
    };
    // 270 must come back as 270 about the same axis, not as 90 about the opposite one.
    const Case cases[] = {{30, Vector3::up()}, {270, Vector3(1, 1, 0).normalized()}, {179, Vector3::back()}};
    for (const auto& c : cases) {
        float degrees = 0;
        Vector3 axis;
        Quaternion::AngleAxis(c.degrees, c.axis).ToAngleAxis(degrees, axis);
        EXPECT_NEAR(degrees, c.degrees, 1e-3f);
        EXPECT_TRUE(Near(axis, c.axis));
    }
    float degrees = -1;
    Vector3 axis;
    Quaternion::identity().ToAngleAxis(degrees, axis);
    // No turn has no axis of its own, so right is the fixed answer. The start value -1 shows that
    // degrees is written in this case too.
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_EQ(axis, Vector3::right());
    // A zero axis cannot be normalised and gives no rotation.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity());
}

TEST(Quaternion, AngleInverseAndEquality) {
    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), yaw90), 90.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0)), 20.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(yaw90, Negated(yaw90)), 0.0f, 1e-4f);
    // The cosine of half this angle is about 1 - 4e-9, which a float rounds to 1, so an arc cosine
    // of the dot product alone would read 0.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::AngleAxis(0.01f, Vector3::up())), 0.01f, 1e-5f);

    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Vector3 v(1, 2, 3);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
    // Not only the conjugate: a quaternion of length 2 times its inverse is exactly the identity.
    const Quaternion q2(2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w);
    // The inverse has to divide the conjugate by the squared length, 4. With the conjugate alone w
    // would be 4 instead of 1.
    const Quaternion one = q2 * Quaternion::Inverse(q2);
    EXPECT_TRUE(Near(engine::Vector4(one.x, one.y, one.z, one.w), {0, 0, 0, 1}));

    EXPECT_TRUE(q == Negated(q));
    // Equality compares rotations with a small tolerance: 0.01 degrees still counts as equal, a
    // whole degree does not.
    EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30.01f));
    EXPECT_FALSE(q == Quaternion::Euler(10, 20, 31));
    EXPECT_TRUE(q != Quaternion::Euler(10, 21, 30));
    EXPECT_TRUE(Near((q * Quaternion::Euler(5, 0, 0)) * v, q * (Quaternion::Euler(5, 0, 0) * v)));
    // Zero length cannot be divided out, so the result falls back to no rotation.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
    EXPECT_FALSE(Quaternion(0, std::nanf(""), 0, 1).IsFinite());
}

TEST(Quaternion, SlerpAndLerpTakeTheShortWayAndClampT) {
    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    struct Case {
        Quaternion a, b;
        float t;
        Quaternion expected;
    };
    // The second row stores its end with the other sign and must still pass through 45. The third
    // crosses the seam, so the middle of 10 and 350 is 0 and not 180.
    const Case cases[] = {
        {Quaternion::identity(), yaw90, 0.5f, Quaternion::Euler(0, 45, 0)},
        {Quaternion::identity(), Negated(yaw90), 0.5f, Quaternion::Euler(0, 45, 0)},
        {Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0), 0.5f, Quaternion::identity()},
        {Quaternion::identity(), Quaternion::Euler(0, 120, 0), 0.25f, Quaternion::Euler(0, 30, 0)},
        {Quaternion::identity(), yaw90, 2.0f, yaw90},
        {Quaternion::identity(), yaw90, -1.0f, Quaternion::identity()},
        // Symmetric ends (s, 0, 0, c) and (0, 0, s, c): the midpoint is their normalised sum.
        {Quaternion::Euler(90, 0, 0), Quaternion::Euler(0, 0, 90), 0.5f, Quaternion(1, 0, 1, 2).normalized()},
    };
    for (const auto& c : cases) EXPECT_TRUE(SameRotation(Quaternion::Slerp(c.a, c.b, c.t), c.expected)) << c.t;

    // Without the clamp, t = 2 carries on at the same rate: twice 90 is 180.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(Quaternion::identity(), yaw90, 2.0f), Quaternion::Euler(0, 180, 0)));
    // Halfway, a straight blend of components also halves the angle, because both ends weigh the
    // same. That is why Lerp can be compared with an exact 45 here.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::identity(), Negated(yaw90), 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::identity(), yaw90, 3.0f), yaw90));
    const Quaternion blended = Quaternion::Lerp(Quaternion::Euler(10, 0, 0), Quaternion::Euler(0, 70, 0), 0.3f);
    // A weighted sum of two different unit quaternions is shorter than 1, so Lerp must normalise
    // its result.
    EXPECT_NEAR(std::sqrt(Quaternion::Dot(blended, blended)), 1.0f, 1e-6f);
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUp) {
    struct Case {
        Vector3 forward, up;
        Quaternion expected;
    };
    // Forward need not have length 1. Looking up by 45 is a pitch of -45, because positive pitch
    // lowers the nose. A zero forward gives no direction to face and yields the identity.
    const Case cases[] = {
        {Vector3::forward(), Vector3::up(), Quaternion::identity()},
        {Vector3::right(), Vector3::up(), Quaternion::Euler(0, 90, 0)},
        {{0, 0, -5}, Vector3::up(), Quaternion::Euler(0, 180, 0)},
        {Vector3::down(), Vector3::forward(), Quaternion::Euler(90, 0, 0)},
        {{0, 1, 1}, Vector3::up(), Quaternion::Euler(-45, 0, 0)},
        {Vector3::forward(), Vector3::right(), Quaternion::Euler(0, 0, -90)},
        {Vector3::zero(), Vector3::up(), Quaternion::identity()},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SameRotation(Quaternion::LookRotation(c.forward, c.up), c.expected)) << c.forward << " up " << c.up;

    // A general case: forward exact, up in the plane of forward and the wanted up, on its side.
    const Vector3 f(1, 2, 3), u(0.3f, 1, -0.2f);
    const Quaternion q = Quaternion::LookRotation(f, u);
    EXPECT_TRUE(Near(q * Vector3::forward(), f.normalized()));
    const Vector3 up = q * Vector3::up();
    // Cross(f, u) is at right angles to the plane of both, so a zero dot product means that up
    // does not lean sideways.
    EXPECT_NEAR(Vector3::Dot(up, Vector3::Cross(f, u)), 0.0f, 1e-5f);
    // The plane test alone would also accept an upside-down result.
    EXPECT_GT(Vector3::Dot(up, u), 0.0f);
    // Up parallel to forward still points forward where asked.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up(), Vector3::up()) * Vector3::forward(), Vector3::up()));
}

TEST(Quaternion, FromToAndRotateTowards) {
    struct Case {
        Vector3 from, to;
    };
    // For opposite directions the cross product is zero and gives no axis, yet a half turn must
    // still come out. The parallel row has different lengths, which must not matter.
    const Case cases[] = {
        {Vector3::right(), Vector3::up()}, {{1, 2, 3}, {-2, 0.5f, 1}}, {Vector3::forward(), Vector3::back()},
        {{0, 3, 0}, {0, 0.1f, 0}},         {{1, 1, 1}, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized())) << c.from << " -> " << c.to;
        // Many rotations carry one direction onto another. Requiring the angle between the two
        // directions demands the smallest, with no extra twist.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 1e-3f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());

    const Quaternion target = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), target, 30), Quaternion::Euler(0, 30, 0)));
    // A step larger than the 90 degrees left stops at the target.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), target, 200), target));
    // With no angle left there is nothing to divide the step by, and the target must still come
    // back.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(target, target, 5), target));
}

} // namespace

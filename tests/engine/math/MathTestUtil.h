/*
 * Gives the math tests comparison helpers that return a gtest assertion result instead of a bool,
 * so a failed EXPECT_TRUE shows the values. The first argument selects the overload, which lets
 * callers write the expected value as a braced list. The functions are inline because several test
 * sources include this header.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

// Component-wise closeness checks that print both values on failure.
namespace mathtest {

// The tolerance is absolute, inclusive and applied to each component, not to the distance between
// the vectors. A NaN component makes its comparison false and so fails the check.
inline ::testing::AssertionResult Near(const engine::Vector2& a, const engine::Vector2& b, float tol = 1e-5f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}
inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b, float tol = 1e-5f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}
inline ::testing::AssertionResult Near(const engine::Vector4& a, const engine::Vector4& b, float tol = 1e-5f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}
// Alpha counts like the other channels, so equal colours with different opacity are not near.
inline ::testing::AssertionResult Near(const engine::Color& a, const engine::Color& b, float tol = 1e-5f) {
    if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
        std::fabs(a.a - b.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}
// Same rotation (q and -q alike) within tolDegrees.
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                                               float tolDegrees = 0.01f) {
    // Here the tolerance is an angle in degrees, not a component difference as in Near.
    const float angle = engine::Quaternion::Angle(a, b);
    if (angle <= tolDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b << " differ by " << angle << " degrees";
}
inline ::testing::AssertionResult Near(const engine::Matrix4x4& a, const engine::Matrix4x4& b, float tol = 1e-5f) {
    // The negated form matters: a NaN difference is not <= tol and so fails, whereas a test for >
    // tol would let it through.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol)) return ::testing::AssertionFailure() << "\n" << a << "\nvs\n" << b;
    return ::testing::AssertionSuccess();
}

} // namespace mathtest

/*
 * A plain value type for four floats, with component arithmetic as free operators and geometric
 * helpers as static functions. Lengths build on sqrMagnitude, which magnitude takes the root of
 * and normalized divides by; Lerp clamps its factor and hands over to LerpUnclamped. Apart from
 * Normalize, the compound assignments and writes through the non-const index, operations leave
 * their operands alone and return new values. Most are constexpr; those that go through std::sqrt
 * or std::isfinite are not.
 */
#pragma once
#include <cassert>
#include <cmath>
#include <iosfwd>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

// 4D vector of floats (homogeneous points, shader parameters).
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // (v.x, v.y, v.z, w).
    constexpr explicit Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr Vector3 xyz() const { return {x, y, z}; }

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    // Component 0..3.
    constexpr float& operator[](int i) {
        // The range is checked only in builds with asserts on; with NDEBUG, an index outside 0..3
        // falls through to w.
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction; zero when the length is 1e-5 or less.
    Vector4 normalized() const {
        const float len = magnitude();
        // The test is written as "greater than" so that a NaN length fails it too and gives zero
        // instead of NaN components.
        return len > 1e-5f ? Vector4(x / len, y / len, z / len, w / len) : zero();
    }
    void Normalize() { *this = normalized(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }

    constexpr Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    // The factor is taken by value, so v *= v.x scales all four components by the old x, even
    // though x is overwritten first.
    constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

    static constexpr float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(const Vector4& a, const Vector4& b) {
        // Subtracted by hand because operator- for two vectors is declared after the struct and
        // cannot be found from here.
        const Vector4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
        return d.magnitude();
    }
    // a + (b - a) * t with t clamped to [0, 1].
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        // A t outside 0..1 extrapolates: from 2 to 6 with t = 1.5 gives 2 + 4 * 1.5 = 8. At t = 1
        // rounding can leave the result slightly off b.
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    // current moved toward target by at most maxDistance (negative moves away).
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistance);
    // Part of v along onNormal; zero when onNormal is (near) zero.
    static Vector4 Project(const Vector4& v, const Vector4& onNormal) {
        const float sqr = Dot(onNormal, onNormal);
        // The limit applies to the squared length, so it stands for a length of about 3.2e-8; it
        // keeps the division below away from zero.
        if (sqr < 1e-15f) return zero();
        // Dividing by the squared length means onNormal need not be a unit vector: v (3, 4, 0, 0)
        // on (2, 0, 0, 0) gives 6 / 4 = 1.5 and so (3, 0, 0, 0).
        const float f = Dot(v, onNormal) / sqr;
        return {onNormal.x * f, onNormal.y * f, onNormal.z * f, onNormal.w * f};
    }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(const Vector4& v) { return {-v.x, -v.y, -v.z, -v.w}; }
constexpr Vector4 operator*(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator*(float s, const Vector4& v) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator/(const Vector4& v, float s) { return {v.x / s, v.y / s, v.z / s, v.w / s}; }
// Exact component compare.
constexpr bool operator==(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
// As the negation of ==, this is true for a vector with a NaN component even when compared with
// itself.
constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

// Writes "(x, y, z, w)".
std::ostream& operator<<(std::ostream& out, const Vector4& v);

} // namespace engine

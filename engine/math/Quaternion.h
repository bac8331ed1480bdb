#pragma once
#include <cmath>
#include <iosfwd>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

// Rotation as a unit quaternion (x, y, z vector part, w scalar part). Angles in degrees.
// A positive angle about an axis turns by the left-hand rule in our y-up, z-forward world:
// yaw +90 about up turns forward into right, pitch +90 about right turns forward into down.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Default is the identity rotation.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Rotation by Euler angles in degrees: roll z about forward, then pitch x about right, then yaw y
    // about up (q = yaw * pitch * roll).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // Euler angles (x pitch, y yaw, z roll) in degrees, each in [0, 360), with Euler(eulerAngles()) == *this.
    // At pitch +-90 (gimbal lock) the roll reads back 0 and the yaw carries the whole turn.
    Vector3 eulerAngles() const;

    // Rotation of `degrees` about axis (any length); identity for a zero axis.
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Angle in degrees [0, 360] and unit axis of this rotation; (0, right) for the identity.
    void ToAngleAxis(float& degrees, Vector3& axis) const;
    // Rotation whose forward (z) is `forward` and whose up (y) is as near `up` as it can be.
    // Identity for a zero forward; when up is parallel to forward, the shortest turn from z to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // Shortest rotation turning direction `from` into direction `to`; identity when either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Rotation with the given orthonormal basis as its right, up and forward axes.
    static Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward);

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees [0, 180] between two unit rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Reverse rotation (general inverse: conjugate over squared norm).
    static Quaternion Inverse(const Quaternion& q) {
        const float n = Dot(q, q);
        if (n <= 0.0f) return identity();
        const float inv = 1.0f / n;
        return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
    }

    // Unit length; identity for a (near) zero quaternion.
    Quaternion normalized() const {
        const float n = std::sqrt(Dot(*this, *this));
        if (n < 1e-8f) return identity();
        const float inv = 1.0f / n;
        return {x * inv, y * inv, z * inv, w * inv};
    }
    void Normalize() { *this = normalized(); }
    static Quaternion Normalize(const Quaternion& q) { return q.normalized(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }

    // Spherical blend the short way round, constant angular speed; t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear blend the short way round (cheaper than Slerp); t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // from turned toward to by at most maxDegrees (reaches to, never passes it).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
};

// Composition: (a * b) rotates by b first, then by a.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v rotated by the unit rotation q.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // v + w t + u x t with u the vector part and t = 2 (u x v).
    const float tx = 2.0f * (q.y * v.z - q.z * v.y);
    const float ty = 2.0f * (q.z * v.x - q.x * v.z);
    const float tz = 2.0f * (q.x * v.y - q.y * v.x);
    return {v.x + q.w * tx + (q.y * tz - q.z * ty),
            v.y + q.w * ty + (q.z * tx - q.x * tz),
            v.z + q.w * tz + (q.x * ty - q.y * tx)};
}

// Same rotation within float rounding; q and -q are the same rotation.
inline bool operator==(const Quaternion& a, const Quaternion& b) { return std::fabs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f; }
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

// Writes "(x, y, z, w)".
std::ostream& operator<<(std::ostream& out, const Quaternion& q);

} // namespace engine

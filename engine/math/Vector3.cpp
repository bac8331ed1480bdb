/*
 * Blends vectors by angle, moves them toward a target in plain or damped steps, and measures
 * angles between them. Nothing is kept between calls: SmoothDamp's running velocity belongs to the
 * caller, who passes the same variable in each step.
 */
#include "engine/math/Vector3.h"

#include <ostream>

namespace engine {

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    const float la = a.magnitude();
    const float lb = b.magnitude();
    // A near-zero vector has no usable direction, so its components are blended instead.
    if (la <= 1e-5f || lb <= 1e-5f) return LerpUnclamped(a, b, t);
    const Vector3 ua = a / la;
    const Vector3 ub = b / lb;
    const float dot = Mathf::Clamp(Dot(ua, ub), -1.0f, 1.0f);
    const Vector3 cross = Cross(ua, ub);
    const float sinAngle = cross.magnitude();
    const float angle = std::atan2(sinAngle, dot);
    // Unit vector at right angles to ua, on ub's side, so the cos/sin sum below sweeps from ua to
    // ub. It stays zero when the directions coincide.
    Vector3 perp;
    if (sinAngle > 1e-6f) {
        perp = (ub - ua * dot) / sinAngle;
    } else if (dot < 0.0f) {
        // Opposite directions: any axis at right angles will do.
        const Vector3 helper = std::fabs(ua.x) < 0.9f ? right() : up();
        perp = Cross(ua, helper).normalized();
    }
    const float turn = angle * t;
    const Vector3 dir = ua * std::cos(turn) + perp * std::sin(turn);
    return dir * (la + (lb - la) * t);
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    const Vector3 diff = target - current;
    const float sqr = diff.sqrMagnitude();
    // A zero gap must return here because the step below divides by its length; the sign test
    // stops a negative maxDistance from passing once squared.
    if (sqr == 0.0f || (maxDistance >= 0.0f && sqr <= maxDistance * maxDistance)) return target;
    return current + diff * (maxDistance / std::sqrt(sqr));
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // Written as a negation so a NaN deltaTime also returns here, leaving velocity untouched.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Limiting the gap limits the speed: with maxSpeed 10 and smoothTime 0.5, a gap of 100 is
    // treated as 5.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector3 goal = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = goal + (change + temp) * decay;
    // Never overshoot the real target.
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = zero();
    }
    return output;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    // atan2 of |cross| and dot stays precise near 0 and 180 degrees.
    const float cross = Cross(from, to).magnitude();
    const float dot = Dot(from, to);
    if (cross == 0.0f && dot == 0.0f) return 0.0f; // a zero vector (and no atan2(0, -0) = 180)
    return std::atan2(cross, dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // Swapping from and to reverses the cross product, and with it the sign.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

} // namespace engine

#pragma once
#include <iosfwd>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

// Plane of points p with Dot(normal, p) + distance == 0; normal is unit and points to the positive side.
struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0.0f;

    constexpr Plane() = default;
    // Plane with the given normal (normalised here) through point.
    Plane(const Vector3& inNormal, const Vector3& point)
        : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, point)) {}
    // Plane with the given normal (normalised here) and distance term d.
    Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    // Plane through three points; the normal follows Cross(b - a, c - a).
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);

    // Signed distance of point from the plane (positive on the normal's side).
    constexpr float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
    // True when point lies strictly on the normal's side.
    constexpr bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    constexpr Vector3 ClosestPointOnPlane(const Vector3& point) const { return point - normal * GetDistanceToPoint(point); }
    // Where the ray's line meets the plane: enter = distance along the ray (negative when behind the
    // origin, 0 when parallel). True only when the ray hits in front of its origin.
    bool Raycast(const Ray& ray, float& enter) const;
};

// Writes "(normal:(x, y, z), distance:d)".
std::ostream& operator<<(std::ostream& out, const Plane& plane);

} // namespace engine

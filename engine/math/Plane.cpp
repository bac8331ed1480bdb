/*
 * Builds a plane from three points and finds where rays cross it, using the signed distance from
 * the header.
 */
#include "engine/math/Plane.h"

#include <cmath>
#include <ostream>

namespace engine {

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    if (std::fabs(along) < 1e-7f) {
        enter = 0.0f;
        return false;
    }
    // With the plane y = 0, an origin at height 5 looking straight down gives -5 / -1 = 5.
    enter = -GetDistanceToPoint(ray.origin) / along;
    return enter > 0.0f;
}

std::ostream& operator<<(std::ostream& out, const Plane& plane) {
    return out << "(normal:" << plane.normal << ", distance:" << plane.distance << ')';
}

} // namespace engine

#pragma once
#include <iosfwd>

#include "engine/math/Vector3.h"

namespace engine {

// Half-line from origin along a unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();

    constexpr Ray() = default;
    // direction is normalised (a direction of length 1e-5 or less becomes zero).
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.normalized()) {}

    // Point at distance d along the ray.
    constexpr Vector3 GetPoint(float d) const { return origin + direction * d; }
};

// Writes "Origin: (x, y, z), Dir: (x, y, z)".
std::ostream& operator<<(std::ostream& out, const Ray& ray);

} // namespace engine

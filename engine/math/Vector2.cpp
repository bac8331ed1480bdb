#include "engine/math/Vector2.h"

#include <ostream>

namespace engine {

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistance) {
    const Vector2 diff = target - current;
    const float sqr = diff.sqrMagnitude();
    if (sqr == 0.0f || (maxDistance >= 0.0f && sqr <= maxDistance * maxDistance)) return target;
    return current + diff * (maxDistance / std::sqrt(sqr));
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    // atan2 of |cross| and dot stays precise near 0 and 180 degrees, and gives 0 for a zero vector.
    const float cross = std::fabs(from.x * to.y - from.y * to.x);
    const float dot = Dot(from, to);
    if (cross == 0.0f && dot == 0.0f) return 0.0f; // a zero vector (and no atan2(0, -0) = 180)
    return std::atan2(cross, dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    const float cross = from.x * to.y - from.y * to.x;
    return Angle(from, to) * Mathf::Sign(cross);
}

std::ostream& operator<<(std::ostream& out, const Vector2& v) { return out << '(' << v.x << ", " << v.y << ')'; }

} // namespace engine

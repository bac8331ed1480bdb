/*
 * Holds the step function and the text output of the four-float vector, the two parts that need
 * more than its header.
 */
#include "engine/math/Vector4.h"

#include <ostream>

namespace engine {

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistance) {
    const Vector4 diff = target - current;
    const float sqr = diff.sqrMagnitude();
    // A zero gap returns here, before the division below. The sign test is needed because squaring
    // loses it: with a gap of 1, a step of -2 would pass as 1 <= 4 and jump to target.
    if (sqr == 0.0f || (maxDistance >= 0.0f && sqr <= maxDistance * maxDistance)) return target;
    return current + diff * (maxDistance / std::sqrt(sqr));
}

std::ostream& operator<<(std::ostream& out, const Vector4& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

} // namespace engine

/*
 * Builds the slip curve's constants and splits one combined tyre force between the rolling and
 * sideways directions.
 */
#include "packages/vehicle/TyreFriction.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

namespace {
constexpr float kPi = 3.14159265358979f;
}

TyreFriction::Shape TyreFriction::MakeShape() const {
    Shape s;
    // sin(C atan(B x)) peaks at x = 1 when B = tan(pi / 2C), and tends to sin(C pi / 2).
    s.sliding = std::clamp(slidingFriction, 0.3f, 1.0f);
    // Sliding friction 0.78 gives c of about 1.43 and b of about 1.96. Keeping c above 1 keeps b
    // finite.
    s.c = std::max(1.0001f, 2.0f - 2.0f * std::asin(std::min(s.sliding, 0.9999f)) / kPi);
    s.b = std::tan(kPi / (2.0f * s.c));
    s.peakX = std::clamp(peakSlip, 1e-3f, 1.0f);
    s.peakY = std::tan(std::clamp(peakSlipAngle, 0.5f, 45.0f) * kPi / 180.0f);
    return s;
}

TyreFriction::Force TyreFriction::Evaluate(const Shape& shape, float slipRatio, float tanSlipAngle,
                                           float maxForce) const {
    Force out;
    const float sx = slipRatio / shape.peakX;
    const float sy = tanSlipAngle / shape.peakY;
    const float s = std::sqrt(sx * sx + sy * sy);
    out.slip = s;
    // Zero slip has no direction, so returning here avoids 0 / 0.
    if (s < 1e-9f || maxForce <= 0) return out;
    const float f = Curve(shape, s) * maxForce;
    // Longitudinal repeats this calculation and must stay in step with it.
    out.longitudinal = f * sx / s * forwardGrip;
    out.lateral = -f * sy / s * sideGrip;
    return out;
}

} // namespace vehicle

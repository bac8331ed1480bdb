#pragma once
#include <algorithm>
#include <cmath>

namespace vehicle {

// How a tyre turns slip into force. The force grows with slip up to a peak (at `peakSlip` for the
// rolling direction, `peakSlipAngle` sideways), then falls off toward `slidingFriction` of the
// peak. Both directions share one friction budget, so a locked or spinning wheel loses its side
// grip: that is what lets the handbrake start a drift.
struct TyreFriction {
    float peakSlip = 0.10f;        // slip ratio of the rolling-direction peak, (0, 1]
    float peakSlipAngle = 7.0f;    // degrees of the sideways peak, (0, 45]
    float slidingFriction = 0.78f; // force far past the peak, as a fraction of the peak, [0.3, 1]
    float forwardGrip = 1.0f;      // scale of the rolling-direction force
    float sideGrip = 1.0f;         // scale of the sideways force

    template <class V> void Fields(V& v) {
        v("peakSlip", peakSlip);
        v("peakSlipAngle", peakSlipAngle);
        v("slidingFriction", slidingFriction);
        v("forwardGrip", forwardGrip);
        v("sideGrip", sideGrip);
    }

    struct Force {
        float longitudinal = 0;  // N, along the wheel's rolling direction
        float lateral = 0;       // N, along the wheel's right axis (opposes sideways slip)
        float slip = 0;          // combined slip relative to the peak (1 = at the peak)
    };

    // The curve's constants, worked out once for many evaluations.
    struct Shape {
        float b = 1, c = 1, sliding = 1, peakX = 0.1f, peakY = 0.12f;
    };
    Shape MakeShape() const;

    // Normalised curve: 0 at 0, 1 at s = 1 (the peak), `slidingFriction` as s grows; odd in s.
    float Curve(float s) const { return Curve(MakeShape(), s); }
    static float Curve(const Shape& shape, float s);
    // Forces for a slip ratio and the tangent of the slip angle (lateral slip speed / forward
    // speed), where maxForce (N, >= 0) is the peak force: load times friction coefficient.
    Force Evaluate(float slipRatio, float tanSlipAngle, float maxForce) const {
        return Evaluate(MakeShape(), slipRatio, tanSlipAngle, maxForce);
    }
    Force Evaluate(const Shape& shape, float slipRatio, float tanSlipAngle, float maxForce) const;
    // Evaluate's rolling-direction force alone, to the same bits, for many slip ratios at one
    // sideways slip: sy is tanSlipAngle / shape.peakY, worked out once.
    float Longitudinal(const Shape& shape, float slipRatio, float sy, float maxForce) const;
};

// Inline: the wheel-spin solve evaluates these up to 25 times per wheel and sub-step.
inline float TyreFriction::Curve(const Shape& shape, float s) {
    const float a = std::fabs(s);
    float f = std::sin(shape.c * std::atan(shape.b * a));
    // Past the peak the curve never drops below the sliding level.
    if (a > 1.0f) f = std::max(f, shape.sliding);
    return s < 0 ? -f : f;
}

inline float TyreFriction::Longitudinal(const Shape& shape, float slipRatio, float sy, float maxForce) const {
    const float sx = slipRatio / shape.peakX;
    const float s = std::sqrt(sx * sx + sy * sy);
    if (s < 1e-9f || maxForce <= 0) return 0;
    return Curve(shape, s) * maxForce * sx / s * forwardGrip;
}

} // namespace vehicle

/*
 * Computes the canvas scale for a given screen size from the scaler's fields, without changing any
 * state.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"

namespace engine {

ENGINE_REGISTER(CanvasScaler) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    t.Field("scaleFactor", &CanvasScaler::scaleFactor);
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::ComputeScale(const Vector2& screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // Guards the divisions and logarithms below; a screen with no area, for instance, gets scale
    // 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float rw = screen.x / referenceResolution.x, rh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(rw, rh);
    case ScreenMatchMode::Shrink: return std::max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
        const float m = Mathf::Clamp01(matchWidthOrHeight);
        // Blending logarithms makes doubling and halving cancel out: with rw 2, rh 0.5 and m 0.5
        // the exponent is 0 and the scale 1, where a plain average would give 1.25.
        return std::pow(2.0f, std::log2(rw) * (1 - m) + std::log2(rh) * m);
    }
    }
}

} // namespace engine

#pragma once
#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace engine {

// Sets its canvas's scale factor from the screen size, so a screen designed for one resolution
// fits others. With ScaleWithScreenSize and MatchWidthOrHeight the scale blends (in log space)
// between the width ratio (match 0) and the height ratio (match 1); Expand takes the smaller
// ratio, Shrink the larger. The reference resolution may be changed at run time (HUD scaling).
class CanvasScaler : public Behaviour {
    ENGINE_COMPONENT(CanvasScaler, Behaviour)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    // For ConstantPixelSize: screen pixels per unit, > 0.
    float scaleFactor = 1;
    // For ScaleWithScreenSize: the design resolution in units, both > 0.
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height.
    float matchWidthOrHeight = 0;

    // The scale for a screen size in pixels.
    float ComputeScale(const Vector2& screenSize) const;
};

template <> struct EnumNames<CanvasScaler::ScaleMode> {
    static std::vector<std::string> names() { return {"ConstantPixelSize", "ScaleWithScreenSize"}; }
};
template <> struct EnumNames<CanvasScaler::ScreenMatchMode> {
    static std::vector<std::string> names() { return {"MatchWidthOrHeight", "Expand", "Shrink"}; }
};

} // namespace engine

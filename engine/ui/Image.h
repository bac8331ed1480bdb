#pragma once
#include <memory>

#include "engine/assets/FieldCodec.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

// A picture (or a plain colour without one) filling its rectangle: stretched (Simple), nine-slice
// scaled by the sprite's borders (Sliced), or partly shown by fillAmount (Filled: horizontal,
// vertical or radial sweeps).
class Image : public Graphic {
    ENGINE_COMPONENT(Image, Graphic)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    // Simple and Filled: keep the sprite's aspect ratio inside the rectangle.
    bool preserveAspect = false;
    // Sliced: draw the centre cell.
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    // 0..1 (clamped when drawn).
    float fillAmount = 1;
    bool fillClockwise = true;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial90: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right corner.
    // Radial180 and Radial360: 0 bottom, 1 left / right (180 / 360), 2 top, 3 right / left.
    int fillOrigin = 0;
    // Sliced: scales the borders down (larger values give thinner borders), > 0.
    float pixelsPerUnitMultiplier = 1;

    void Populate(UIDrawList& list) override;
    float preferredWidth() const override;
    float preferredHeight() const override;
    // Makes the rectangle the sprite's size in units.
    void SetNativeSize();
};

template <> struct EnumNames<Image::Type> {
    static std::vector<std::string> names() { return {"Simple", "Sliced", "Filled"}; }
};
template <> struct EnumNames<Image::FillMethod> {
    static std::vector<std::string> names() { return {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"}; }
};

} // namespace engine

#pragma once
#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"

namespace engine {

// Sizes its own rectangle to its content's minimum or preferred size on each axis (for example a
// scroll list's content to its layout group's rows).
class ContentSizeFitter : public Behaviour {
    ENGINE_COMPONENT(ContentSizeFitter, Behaviour)
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the fit along an axis (the UI runs it every frame).
    void Fit(int axis);
};

template <> struct EnumNames<ContentSizeFitter::FitMode> {
    static std::vector<std::string> names() { return {"Unconstrained", "MinSize", "PreferredSize"}; }
};

} // namespace engine

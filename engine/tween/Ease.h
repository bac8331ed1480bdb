#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"

namespace engine {

// Easing curves of tweens (the usual Penner set). Content names them ("OutQuad").
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The curve at t (clamped to [0, 1]); 0 at t = 0 and 1 at t = 1. Back and Elastic overshoot
// outside [0, 1] in between.
float EaseValue(Ease ease, float t);

template <> struct EnumNames<Ease> {
    static std::vector<std::string> names() {
        return {"Linear",    "InSine",    "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
                "InCubic",   "OutCubic",  "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
                "OutQuint",  "InOutQuint", "InExpo",    "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
                "InOutCirc", "InBack",    "OutBack",    "InOutBack",    "InElastic", "OutElastic", "InOutElastic",
                "InBounce",  "OutBounce", "InOutBounce"};
    }
};

} // namespace engine

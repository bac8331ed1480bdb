// Fade tweens drive the UI: a graphic's colour alpha (images, texts) and a canvas group's
// opacity, which covers every graphic of its object.
#include "engine/tween/FadeTargets.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {
[[maybe_unused]] const bool g_uiFades = [] {
    FadeTargets::Register<Graphic>([](const Graphic& g) { return g.color.a; }, [](Graphic& g, float a) { g.color.a = a; });
    FadeTargets::Register<CanvasGroup>([](const CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float a) { g.alpha = a; }, true);
    return true;
}();
} // namespace
} // namespace engine

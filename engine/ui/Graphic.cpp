/*
 * Holds the tint of a graphic and fades it over time. A fade stores its start, target and clock
 * and registers with UIModule, and TickFade then moves the tint until the target is reached. A
 * fadeDuration_ above 0 is what marks a fade as running.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/TypeBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIModule.h"

namespace engine {

ENGINE_REGISTER(Graphic) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
    // A disabled canvas does not end the search; it goes on to the parents.
    for (SceneObject* o = gameObject(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

bool Graphic::HitTest(const Vector2& p) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(p);
}

Color Graphic::drawColor() const { return color * tint_; }

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    Color to = target;
    if (!useAlpha) to.a = tint_.a;
    if (duration <= 0) {
        tint_ = to;
        // Also cancels a fade in progress, which would otherwise overwrite the new tint on its
        // next tick.
        fadeDuration_ = 0;
        return;
    }
    // Starting from the current tint keeps the colour from jumping when one fade interrupts
    // another.
    fadeFrom_ = tint_;
    fadeTo_ = to;
    fadeElapsed_ = 0;
    fadeDuration_ = duration;
    fadeRealTime_ = ignoreTimeScale;
    UIModule::Get().TrackFade(this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // During a fade the colour part keeps heading for that fade's target instead of freezing
    // halfway.
    Color to = fadeDuration_ > 0 ? fadeTo_ : tint_;
    to.a = alpha;
    CrossFadeColor(to, duration, ignoreTimeScale, true);
}

void Graphic::TickFade(float gameSeconds, float realSeconds) {
    if (fadeDuration_ <= 0) return;
    fadeElapsed_ += fadeRealTime_ ? realSeconds : gameSeconds;
    const float t = fadeElapsed_ / fadeDuration_;
    if (t >= 1) {
        // Assigns the target itself, so the end value is exact however far the last step overshot.
        tint_ = fadeTo_;
        fadeDuration_ = 0;
    } else {
        tint_ = Color::Lerp(fadeFrom_, fadeTo_, t);
    }
}

} // namespace engine

#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

class Canvas;
class RectTransform;
class UIDrawList;

// Something a canvas draws in its rectangle: images and texts. Its colour is multiplied by a
// tint that selectables fade for their states, and by the opacity of the canvas groups above.
// With raycastTarget it takes pointer hits (even when fully transparent: an invisible blocker).
class Graphic : public Behaviour {
    ENGINE_COMPONENT(Graphic, Behaviour)
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest enabled canvas above (or on) its object.
    Canvas* canvas() const;

    // Adds this graphic's quads to the list (the list holds the clip and group opacity).
    virtual void Populate(UIDrawList& list) = 0;
    // Whether a screen point hits it (its rectangle by default).
    virtual bool HitTest(const Vector2& screenPoint) const;
    // Sizes a layout group may give it, in units; negative when it has no preference.
    virtual float preferredWidth() const { return -1; }
    virtual float preferredHeight() const { return -1; }

    // Fades the tint to a colour over seconds (game or real time); useAlpha false keeps the
    // tint's alpha. Duration 0 sets it at once.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
    // Fades only the tint's alpha.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    const Color& tint() const { return tint_; }
    // colour × tint.
    Color drawColor() const;
    // Advances a running fade (the UI module calls this every frame).
    void TickFade(float gameSeconds, float realSeconds);
    bool fading() const { return fadeDuration_ > 0; }

private:
    Color tint_ = Color::white();
    Color fadeFrom_;
    Color fadeTo_;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    bool fadeRealTime_ = true;
};

} // namespace engine

#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"

namespace engine {

class RectTransform;

// Fits its rectangle to the screen's safe area (Screen::safeArea), so that what it holds keeps off
// notches, camera holes and rounded corners. Meant for a full-screen child of a canvas: its
// anchors become the safe area's share of the screen, its offsets zero. Children listed in
// `bleed` (backdrops, shades) reach on over the insets to the screen's edges they touch. Follows
// size and inset changes every frame.
class SafeArea : public Behaviour {
    ENGINE_COMPONENT(SafeArea, Behaviour)
public:
    std::vector<Ref<RectTransform>> bleed;

    // Puts the rectangle on the current safe area now.
    void Apply();

    void OnEnable() override;
    void Update() override;

private:
    struct Base {
        Ref<RectTransform> rect;
        Vector2 offsetMin, offsetMax;
    };
    std::vector<Base> bases_;  // the bleeding children's own offsets
    Rect applied_{-1, -1, -1, -1};
    int screenW_ = 0, screenH_ = 0;
};

} // namespace engine

#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rect.h"

namespace engine {

// Fits its rectangle to the screen's safe area (Screen::safeArea), so that what it holds keeps off
// notches, camera holes and rounded corners. Meant for a full-screen child of a canvas: its
// anchors become the safe area's share of the screen, its offsets zero. Follows size and inset
// changes every frame.
class SafeArea : public Behaviour {
    ENGINE_COMPONENT(SafeArea, Behaviour)
public:
    // Puts the rectangle on the current safe area now.
    void Apply();

    void OnEnable() override;
    void Update() override;

private:
    Rect applied_{-1, -1, -1, -1};
    int screenW_ = 0, screenH_ = 0;
};

} // namespace engine

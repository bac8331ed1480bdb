#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/UIQuad.h"

namespace engine {

// Collects the quads of one frame's UI in draw order. Graphics add rectangles in UI world space
// (screen pixels, origin bottom-left, y up); the list flips them to the overlay's top-left
// origin, clips them on the CPU to the current mask rectangle (the texture coordinates follow)
// and multiplies their alpha by the current group opacity.
class UIDrawList {
public:
    explicit UIDrawList(float screenHeight = 0) : screenHeight_(screenHeight) {}

    void Reset(float screenHeight);
    // uv is in texture space with v down: uv.y is the texture row at the rectangle's top edge.
    void Add(const Rect& world, const Rect& uv, const Color& color, const Sprite* sprite = nullptr);
    // A rectangle already in screen space (top-left origin, y down).
    void AddScreen(const Rect& screen, const Rect& uv, const Color& color, const Sprite* sprite, Font* font, int fontPage);

    // The mask and opacity in force for the quads added next (set by the UI while it walks a canvas).
    void SetClip(bool clipped, const Rect& worldClip);
    void SetAlpha(float alpha) { alpha_ = alpha; }
    // Turns the quads added next about a world point (radians, counter-clockwise on screen);
    // graphics lay themselves out unturned around it.
    void SetRotation(const Vector2& pivotWorld, float radians);
    void ClearRotation() { rotated_ = false; }
    float alpha() const { return alpha_; }
    float screenHeight() const { return screenHeight_; }

    const std::vector<UIQuad>& quads() const { return quads_; }
    std::vector<UIQuad>& quads() { return quads_; }

private:
    std::vector<UIQuad> quads_;
    float screenHeight_ = 0;
    bool clipped_ = false;
    Rect clip_;  // screen space
    float alpha_ = 1;
    bool rotated_ = false;
    Vector2 pivot_;  // screen space
    float cos_ = 1, sin_ = 0;
};

} // namespace engine

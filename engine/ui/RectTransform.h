#pragma once
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// The rectangle of a UI element inside its parent's rectangle: anchors (fractions of the parent
// rectangle, min and max corner), a pivot (fraction of its own rectangle), the anchored position
// (pivot relative to the anchor point) and the size delta (size beyond the anchors' span). Scale
// and rotation are the object's Transform's. The Transform's local position follows the rectangle
// and writing the local position moves the anchored position, so code may use either.
// Under a screen canvas, world space is screen pixels: origin bottom-left, y up.
class RectTransform : public Component {
    ENGINE_COMPONENT(RectTransform, Component)
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    const Vector2& anchorMin() const { return anchorMin_; }
    const Vector2& anchorMax() const { return anchorMax_; }
    const Vector2& pivot() const { return pivot_; }
    const Vector2& sizeDelta() const { return sizeDelta_; }
    // Pivot relative to the anchor reference point, in parent units.
    Vector2 anchoredPosition() const;

    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    void SetPivot(const Vector2& v);
    void SetSizeDelta(const Vector2& v);
    void SetAnchoredPosition(const Vector2& v);
    // Offsets of the rectangle's corners from the anchor corners.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);
    // Sets the size along one axis, keeping the anchors (units of this rectangle).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge at an inset, with a size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Fills the parent: anchors 0..1, zero offsets.
    void Stretch();

    // The rectangle in local units, relative to the pivot (x, y = lower-left corner).
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // The world-space bounding box of the corners (screen pixels under a screen canvas).
    Rect worldRect() const;
    // The rectangle in world space as it would lie unturned about its pivot (scaled): where a
    // graphic lays itself out before the draw list turns it.
    Rect unrotatedWorldRect() const;
    // How far the rectangle is turned on screen, in radians counter-clockwise.
    float screenAngle() const;
    // A screen point in this rectangle's local units (relative to the pivot).
    Vector2 ScreenToLocal(const Vector2& screenPoint) const;
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

    // The parent's rectangle component, if any.
    RectTransform* parentRect() const;
    // Writes this rectangle's placement into the Transform (and its children's, recursively).
    // The UI does this every frame; call it after changing a parent's size in code to read
    // children's placement at once.
    void Refresh();

    void Awake() override;

private:
    void AbsorbTransformMove() const;
    Vector2 AnchorReference() const;
    void Sync();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchoredPosition_{};
    mutable Vector3 written_{};
    mutable bool synced_ = false;
};

} // namespace engine

#pragma once
#include "engine/assets/FieldCodec.h"
#include "engine/core/PersistentEvent.h"
#include "engine/math/Vector2.h"
#include "engine/ui/BeginDragHandler.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/EndDragHandler.h"
#include "engine/ui/InitializePotentialDragHandler.h"
#include "engine/ui/ScrollHandler.h"

namespace engine {

class RectTransform;

// A scroll view: dragging inside the viewport moves the content (along the allowed axes); on
// release it glides on with its velocity, slowing by decelerationRate per second (inertia).
// Elastic movement lets the content be pulled past its edges with resistance and springs back;
// Clamped keeps it inside. The wheel scrolls by scrollSensitivity. Runs on real time.
// Buttons inside the content still click unless the pointer is dragged.
class ScrollRect : public Behaviour,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
    ENGINE_COMPONENT(ScrollRect, Behaviour)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the content takes to spring back (Elastic).
    float elasticity = 0.1f;
    bool inertia = true;
    // Fraction of the velocity kept after one second, 0..1.
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    // The visible area; the scroll view's own rectangle when empty.
    Ref<RectTransform> viewport;
    // Told the normalized position whenever the content moves.
    PersistentEvent<Vector2> onValueChanged;

    // Units per second.
    const Vector2& velocity() const { return velocity_; }
    void SetVelocity(const Vector2& v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    // 0 shows the content's left / bottom edge, 1 its right / top edge.
    Vector2 normalizedPosition();
    float horizontalNormalizedPosition();
    float verticalNormalizedPosition();
    void SetNormalizedPosition(const Vector2& v);
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

private:
    struct Box {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    RectTransform* viewRect() const;
    void UpdateBounds();
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalized(float value, int axis);
    void Notify();

    Vector2 velocity_{};
    bool dragging_ = false;
    Vector2 pointerStartLocal_{};
    Vector2 contentStart_{};
    Vector2 prevPosition_{};
    bool prevValid_ = false;
    Vector2 lastNotified_{-1, -1};
    Box view_{};
    Box content_{};
};

template <> struct EnumNames<ScrollRect::MovementType> {
    static std::vector<std::string> names() { return {"Unrestricted", "Elastic", "Clamped"}; }
};

} // namespace engine

#pragma once
#include "engine/assets/FieldCodec.h"
#include "engine/core/PersistentEvent.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/InitializePotentialDragHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// A value between minValue and maxValue (whole numbers if asked) set by pressing or dragging
// along its track. The fill rectangle grows to the value and the handle sits at it (both by
// their anchors inside their parents, whose rectangle is the track). onValueChanged tells every
// change; setting the value in code or content clamps (and rounds) it first.
class Slider : public Selectable, public DragHandler, public InitializePotentialDragHandler {
    ENGINE_COMPONENT(Slider, Selectable)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    PersistentEvent<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool v);

    float value() const { return value_; }
    // Clamped to the range (rounded for whole numbers); listeners are told when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a fraction 0..1 of the range.
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const Vector2& screenPoint);
    int axis() const;
    bool reversed() const;
    RectTransform* ClickRect() const;

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Vector2 offset_{};
};

template <> struct EnumNames<Slider::Direction> {
    static std::vector<std::string> names() { return {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"}; }
};

} // namespace engine

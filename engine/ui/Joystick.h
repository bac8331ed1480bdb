#pragma once
#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"
#include "engine/core/PersistentEvent.h"
#include "engine/math/Vector2.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/InitializePotentialDragHandler.h"
#include "engine/ui/PointerDownHandler.h"
#include "engine/ui/PointerUpHandler.h"

namespace engine {

class RectTransform;

// An on-screen stick for touch driving: a press or drag on its rectangle (the base) moves the
// handle toward the pointer, at most the base's half-size times handleRange; direction() is the
// handle's offset as -1..1 per axis (length at most 1), zero inside the dead zone and on release.
class Joystick : public Behaviour, public PointerDownHandler, public DragHandler, public PointerUpHandler,
                 public InitializePotentialDragHandler {
    ENGINE_COMPONENT(Joystick, Behaviour)
public:
    enum class AxisOptions { Both, Horizontal, Vertical };

    Ref<RectTransform> handle;
    // Fraction of the base's half-size the handle may travel.
    float handleRange = 1;
    // Inputs shorter than this (0..1) read as zero.
    float deadZone = 0;
    AxisOptions axisOptions = AxisOptions::Both;
    // Told each time the direction changes.
    PersistentEvent<> onValueChanged;

    const Vector2& direction() const { return input_; }
    float horizontal() const { return input_.x; }
    float vertical() const { return input_.y; }
    bool pressed() const { return pressed_; }

    void OnDisable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

private:
    void Follow(const Vector2& screenPoint);
    void SetInput(const Vector2& v);
    Vector2 input_{};
    bool pressed_ = false;
    int pointerId_ = 0;
};

template <> struct EnumNames<Joystick::AxisOptions> {
    static std::vector<std::string> names() { return {"Both", "Horizontal", "Vertical"}; }
};

} // namespace engine

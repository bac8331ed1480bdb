#pragma once
#include "engine/core/PersistentEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A press-and-hold control for touch driving (pedals, steering arrows, handbrake): pressed while
// a pointer holds it down. value() rises toward 1 while held and falls back to 0 when released,
// at sensitivity and gravity units per second of real time (0: at once).
class HoldButton : public Selectable {
    ENGINE_COMPONENT(HoldButton, Selectable)
public:
    float sensitivity = 0;
    float gravity = 0;
    PersistentEvent<> onPress;
    PersistentEvent<> onRelease;

    bool isPressed() const { return held_; }
    float value() const { return value_; }

    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

private:
    bool held_ = false;
    float value_ = 0;
};

} // namespace engine

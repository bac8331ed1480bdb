/*
 * Compares the slider's value with the last one printed, so the text is rebuilt only after a
 * change.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// Prints a slider's value ("0.00") beside it.
class SettingWithSlider : public engine::Behaviour {
    ENGINE_COMPONENT(SettingWithSlider, engine::Behaviour)
public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> text;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Far below ordinary slider values, so the first Update prints.
    float shown_ = -1e30f;
};

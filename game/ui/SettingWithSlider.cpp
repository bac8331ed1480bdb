#include "game/ui/SettingWithSlider.h"

#include <cstdio>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(SettingWithSlider) {
    t.Field("slider", &SettingWithSlider::slider);
    t.Field("text", &SettingWithSlider::text);
}

void SettingWithSlider::Awake() {
    if (!slider || !text) engine::SceneObject::Destroy(this);
}

void SettingWithSlider::Start() { Update(); }

// The label follows every change of the slider's value, by drag or by code.
void SettingWithSlider::Update() {
    engine::Slider* s = slider.get();
    engine::Text* t = text.get();
    if (!s || !t || s->value() == shown_) return;
    shown_ = s->value();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(shown_));
    t->text = buf;
}

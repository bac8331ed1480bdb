/*
 * Moves the loading bar by elapsed time alone, not by measured progress, and starts it over on
 * each enable.
 */
#include "game/ui/LoadingImageSelector.h"

#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/Image.h"

ENGINE_REGISTER(LoadingImageSelector) {
    t.Field("img", &LoadingImageSelector::img);
    t.Field("fill", &LoadingImageSelector::fill);
}

void LoadingImageSelector::OnEnable() {
    if (engine::Image* f = fill.get()) f->fillAmount = 0.2f;
}

void LoadingImageSelector::Update() {
    engine::Image* f = fill.get();
    // Going from 0.2 to 0.9 takes about 2.1 seconds (0.7 times 3).
    if (f && f->fillAmount <= 0.9f) f->fillAmount += engine::Time::deltaTime() / 3.0f;
}

/*
 * Scales a set of canvases by rewriting their reference heights from recorded base values. Awake
 * has to record the bases before Start applies the saved scale; later changes arrive through
 * uiScaleChanged until OnDestroy unsubscribes.
 */
#include "game/ui/HUDScaler.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/ui/CanvasScaler.h"
#include "game/state/GameData.h"

ENGINE_REGISTER(HUDScaler) {
    t.Field("scalers", &HUDScaler::scalers);
    t.Field("scaleMultiplicator", &HUDScaler::scaleMultiplicator);
    t.Method("ApplyScale", &HUDScaler::ApplyScale);
}

void HUDScaler::Awake() {
    Instance = this;
    baseYs.assign(scalers.size(), 0.0f);
    for (std::size_t i = 0; i < scalers.size(); ++i)
        if (engine::CanvasScaler* s = scalers[i].get()) baseYs[i] = s->referenceResolution.y;
    engine::Ref<HUDScaler> self(this);
    listener_ = GameData::uiScaleChanged.AddListener([self](float v) {
        if (HUDScaler* h = self.get()) h->ApplyScale(v);
    });
}

void HUDScaler::Start() { ApplyScale(GameData::UIScale()); }

void HUDScaler::OnDestroy() {
    GameData::uiScaleChanged.RemoveListener(listener_);
    if (Instance.get() == this) Instance.Reset();
}

void HUDScaler::ApplyScale(float val) {
    // The negated comparison also rejects NaN, which a plain val <= 0 test would let through.
    if (!(val > 0) || !std::isfinite(val) || !(scaleMultiplicator > 0)) {
        engine::Log::Warning("HUDScaler: interface scale ", val, " (multiplier ", scaleMultiplicator, ") ignored");
        return;
    }
    // Dividing the recorded base rather than the current height keeps repeated calls from
    // compounding: base 1080 at scale 1.5 and multiplier 1 gives 720 each time.
    for (std::size_t i = 0; i < scalers.size() && i < baseYs.size(); ++i)
        if (engine::CanvasScaler* s = scalers[i].get()) s->referenceResolution.y = baseYs[i] / val / scaleMultiplicator;
}

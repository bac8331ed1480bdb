#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasScaler;
}

// Scales the HUD with the interface-scale setting: each scaler's reference height becomes the
// height it had when the HUD was created ÷ the scale ÷ scaleMultiplicator (larger scale, larger HUD).
class HUDScaler : public engine::Behaviour {
    ENGINE_COMPONENT(HUDScaler, engine::Behaviour)
public:
    static inline engine::Ref<HUDScaler> Instance;

    std::vector<engine::Ref<engine::CanvasScaler>> scalers;
    // Reference height of each scaler when the HUD was created.
    std::vector<float> baseYs;
    float scaleMultiplicator = 1;

    // val > 0; a non-positive or non-finite value is logged and ignored.
    void ApplyScale(float val);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::ListenerId listener_ = 0;
};

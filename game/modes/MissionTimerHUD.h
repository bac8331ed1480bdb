#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// The run-up timer on the HUD; the running mission writes its text.
class MissionTimerHUD : public engine::Behaviour {
    ENGINE_COMPONENT(MissionTimerHUD, engine::Behaviour)
public:
    static inline engine::Ref<MissionTimerHUD> Instance;
    engine::Ref<engine::Text> timer;

    void Awake() override;
    void OnDestroy() override;
};

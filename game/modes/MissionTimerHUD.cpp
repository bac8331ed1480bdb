/*
 * Publishes itself as Instance on Awake and withdraws on destruction only if still registered.
 */
#include "game/modes/MissionTimerHUD.h"

#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(MissionTimerHUD) { t.Field("timer", &MissionTimerHUD::timer); }

void MissionTimerHUD::Awake() { Instance = this; }

void MissionTimerHUD::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

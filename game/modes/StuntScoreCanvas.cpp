#include "game/modes/StuntScoreCanvas.h"

#include "engine/core/TypeBuilder.h"
#include "packages/vehicle/VehicleController.h"

engine::Ref<StuntScoreCanvas> StuntScoreCanvas::Instance;

ENGINE_REGISTER(StuntScoreCanvas) {
    t.Field("minimumCrash", &StuntScoreCanvas::minimumCrash);
    t.Field("multCrash", &StuntScoreCanvas::multCrash);
}

void StuntScoreCanvas::Awake() { Instance = this; }

void StuntScoreCanvas::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

// Scoring (the run, the payout and the callouts) comes with the stunt score screen.
void StuntScoreCanvas::GetCrash(float, vehicle::VehicleController*) {}

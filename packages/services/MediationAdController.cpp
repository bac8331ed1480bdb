/*
 * Passes rewarded-video requests on to MediationService and hands the result back to the caller
 * through a one-time callback.
 */
#include "packages/services/MediationAdController.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "packages/services/MediationService.h"

namespace services {

ENGINE_REGISTER(MediationAdController) {}

void MediationAdController::InitializeAds(std::function<void()> onInit) {
    if (initialized) return;
    // Set before the callback runs, so code in it already sees Initialized() as true.
    initialized = true;
    onInitialized = std::move(onInit);
    if (onInitialized) onInitialized();
}

void MediationAdController::ShowRewardedVideo(std::function<void(bool)> completeMethod, int) {
    OnRewardedVideoShownBool = std::move(completeMethod);
    MediationService* service = MediationService::Instance.get();
    if (!service) {
        engine::Log::Info("Rewarded Video Ad are not ready. Please try again later.");
        OnRewardedVideoShownBool = nullptr;
        return;
    }
    engine::Ref<MediationAdController> self(this);
    service->RewardOnSuccess = [self](bool earned) {
        MediationAdController* c = self.get();
        if (!c || !c->OnRewardedVideoShownBool) return;
        // Emptied before the call, so each request is answered at most once and the callback may
        // start a new one.
        auto cb = std::move(c->OnRewardedVideoShownBool);
        c->OnRewardedVideoShownBool = nullptr;
        cb(earned);
    };
    // False means no report will come, so the waiting callback is dropped.
    if (!service->ShowRewarded()) OnRewardedVideoShownBool = nullptr;
}

} // namespace services

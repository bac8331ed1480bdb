/*
 * Holds the ad service settings and the shared Instance through which the controller finds it, and
 * answers a rewarded request within the same call.
 */
#include "packages/services/MediationService.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"

namespace services {

ENGINE_REGISTER(MediationService) {
    t.Field("interstitialInterval", &MediationService::interstitialInterval);
    t.Field("rewardedReady", &MediationService::rewardedReady);
}

void MediationService::Awake() {
    // The first one to awake stays the shared instance; later ones do not replace it.
    if (!Instance) Instance = this;
}

void MediationService::OnDestroy() {
    // A duplicate being destroyed must not clear the registered one.
    if (Instance.get() == this) Instance.Reset();
}

void MediationService::Initialize() {
    if (initialized_) return;
    interstitialInterval = 150;
    userConsent = true;
    privacyOptOutOfSale = true;
    audienceIsChildren = false;
    testAds = false;
    const bool trackingAuthorized = false;
    advertiserTracking = trackingAuthorized ? "1" : "0";
    dataProcessingOptions = trackingAuthorized ? "" : "LDU";
    initialized_ = true;
}

bool MediationService::ShowRewarded() {
    if (!rewardedReady) {
        engine::Log::Info("Rewarded Video Ad are not ready. Please try again later.");
        return false;
    }
    // The stand-in's video ends at once with the reward earned.
    RestartInterstitialInterval();
    if (auto cb = std::move(RewardOnSuccess)) {
        // A moved-from std::function has no guaranteed content, so it is cleared explicitly,
        // before the call, which may set a new one.
        RewardOnSuccess = nullptr;
        cb(true);
    }
    return true;
}

} // namespace services

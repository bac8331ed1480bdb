#pragma once
#include <functional>

#include "engine/core/Component.h"

namespace services {

// The connection to the ad mediation service, on the session object. This build ships the local
// stand-in: no network, no banner, no interstitial; a rewarded video is "shown" at once and reports
// its reward in the same call when `rewardedReady` is set.
class MediationService : public engine::Behaviour {
    ENGINE_COMPONENT(MediationService, engine::Behaviour)
public:
    static inline engine::Ref<MediationService> Instance;

    // Settings handed to the service when it starts.
    float interstitialInterval = 150;  // seconds
    bool userConsent = true;
    bool privacyOptOutOfSale = true;
    bool audienceIsChildren = false;
    bool testAds = false;
    // Partner flags built once tracking was answered: "1"/"0" and "" or "LDU".
    std::string advertiserTracking;
    std::string dataProcessingOptions;
    // Whether a rewarded video is ready to play.
    bool rewardedReady = true;

    // Reward report of the video being shown (set by the controller).
    std::function<void(bool)> RewardOnSuccess;

    bool initialized() const { return initialized_; }
    // Sets the service up; answers tracking as not authorized (a desktop build has no prompt).
    void Initialize();
    // Plays a rewarded video: false (logged) when none is ready; otherwise the reward arrives
    // through RewardOnSuccess before this returns.
    bool ShowRewarded();
    // Starts the interstitial interval again (after a reward); counts how often it happened.
    void RestartInterstitialInterval() { ++intervalRestarts_; }
    int intervalRestarts() const { return intervalRestarts_; }

    void Awake() override;
    void OnDestroy() override;

private:
    bool initialized_ = false;
    int intervalRestarts_ = 0;
};

} // namespace services

#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "packages/services/IAdController.h"

namespace services {

// The ad controller used by the ad layer: answers its calls through the mediation service on the
// session object. It initialises at once; interstitials and banners show nothing.
class MediationAdController : public engine::Behaviour, public IAdController {
    ENGINE_COMPONENT(MediationAdController, engine::Behaviour)
public:
    bool initialized = false;
    std::function<void()> onInitialized;
    std::function<void(bool)> OnRewardedVideoShownBool;

    void InitializeAds(std::function<void()> onInit) override;
    bool Initialized() const override { return initialized; }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowInterstitial() override {}
    bool IsRewardedVideoAvailable() const override { return true; }
    void ShowRewardedVideo(std::function<void(bool)> completeMethod, int num) override;
    void GamePlayStart() override {}
    void GamePlayStop() override {}
    bool DisableOnWatched() const override { return false; }
};

} // namespace services

/*
 * Static front between screens and the ad controller. Init creates the controller and must come
 * first for rewarded videos; until the controller is initialised, the other requests do nothing or
 * report false, while ShowInterstitial still runs its action. A rewarded request keeps its
 * callback here, and CompleteMethod runs it when the controller reports the reward.
 */
#include "packages/services/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "packages/services/AnalyticsManager.h"
#include "packages/services/MediationAdController.h"

namespace services {

IAdController* AdsManager::adController() { return controller_.get(); }

bool AdsManager::Ready() {
    IAdController* c = adController();
    return c && c->Initialized();
}

void AdsManager::Init(std::function<void()> completeMethod) {
    // Kept before the controller starts, because MediationAdController calls back inside
    // InitializeAds.
    OnInitializeCompleted = std::move(completeMethod);
    engine::SceneObject* holder = engine::SceneObject::Create("AdsManager");
    engine::SceneObject::DontDestroyOnLoad(holder);
    controller_ = holder->AddComponent<MediationAdController>();
    if (!controller_) {
        engine::Log::Error("NO AD CONTROLLER, find define");
        OnInitialized();
        return;
    }
    controller_->InitializeAds([] { OnInitialized(); });
}

void AdsManager::OnInitialized() {
    if (OnInitializeCompleted) OnInitializeCompleted();
}

void AdsManager::ShowInterstitial(const std::string& placement, const std::function<void()>& successAction) {
    if (!Ready()) engine::Log::Warning("AdsManager: no ad controller yet; \"", placement, "\" goes ahead without it");
    if (successAction) successAction();
}

void AdsManager::HideBanner() {
    if (Ready()) adController()->HideBanner();
}

bool AdsManager::IsRewardedAvailable() { return Ready() && adController()->IsRewardedVideoAvailable(); }

void AdsManager::ShowRewarded(std::function<void()> successAction, const std::string& place) {
    if (!Ready()) return;
    if (engine::Application::internetReachability() == engine::Application::Reachability::NotReachable) return;
    if (adController()->IsRewardedVideoAvailable()) {
        engine::Log::Info("[AdsManager].ShowRewarded()");
        // Stored before the call below, since the report can arrive before ShowRewardedVideo
        // returns.
        OnRewardedVideoShown = std::move(successAction);
        adController()->ShowRewardedVideo([](bool completed) { CompleteMethod(completed); }, 0);
    }
    AnalyticsManager::ShowAd("rewarded", place);
}

void AdsManager::CompleteMethod(bool completed) {
    // An unearned reward leaves the callback in place; the next video shown replaces it.
    if (!completed || !OnRewardedVideoShown) return;
    // Taken out and cleared before it runs, so a second report grants nothing and a callback that
    // asks for another video does not lose the new one's callback.
    auto cb = std::move(OnRewardedVideoShown);
    OnRewardedVideoShown = nullptr;
    cb();
}

bool AdsManager::ResetInterstitial() { return Ready(); }

void AdsManager::GamePlayStart() {
    if (Ready()) adController()->GamePlayStart();
}

void AdsManager::GamePlayStop() {
    if (Ready()) adController()->GamePlayStop();
}

bool AdsManager::DisableOnWatched() { return Ready() && adController()->DisableOnWatched(); }

void AdsManager::Reset() {
    controller_.Reset();
    OnInitializeCompleted = nullptr;
    OnInterstitialAdShown = nullptr;
    OnRewardedVideoShown = nullptr;
}

} // namespace services

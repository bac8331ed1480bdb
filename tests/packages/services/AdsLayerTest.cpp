/*
 * Exercises the static ad gate, first with no controller and then with one made by Init on top of
 * a mediation service. Boot creates and initializes the service before calling Init, and returns
 * it so that a test can make videos ready or not. Interstitials must run the caller's action in
 * either case, while rewarded buttons pay out only when the network and the service both allow it.
 * The manager and the reachability override outlive a single test, so the fixture resets them on
 * both sides.
 */
#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "packages/services/AdsManager.h"
#include "packages/services/ButtonAds.h"
#include "packages/services/IAdController.h"
#include "packages/services/MediationService.h"
#include "support/EngineFixture.h"

using engine::Application;
using services::AdsManager;

namespace {
// A rewarded button whose benefit counts.
class CountingRewardButton : public services::ButtonAds {
    ENGINE_COMPONENT(CountingRewardButton, services::ButtonAds)
public:
    int rewards = 0;

protected:
    // Counts payouts, so a test can tell a single reward from a repeated one as well as from none.
    void RewardedAction() override { ++rewards; }
};
ENGINE_REGISTER(CountingRewardButton) {}
} // namespace

class AdsLayer : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        AdsManager::Reset();
        // Fixes the network state so that results do not depend on the machine running the tests.
        Application::SetInternetReachabilityOverride(Application::Reachability::ViaLocalAreaNetwork);
    }
    void TearDown() override {
        // Reset comes while the engine is still up, before the base TearDown takes it away.
        AdsManager::Reset();
        Application::SetInternetReachabilityOverride(std::nullopt);
        EngineFixture::TearDown();
    }
    // The session object's service and the ad layer, as the boot makes them.
    services::MediationService* Boot() {
        auto* service = engine::SceneObject::Create("SessionData")->AddComponent<services::MediationService>();
        service->Initialize();
        // The callback captures the fixture and counts completions; tests rely on it having run by
        // the time Init returns.
        AdsManager::Init([this] { ++initialized; });
        return service;
    }
    int initialized = 0;
};

TEST_F(AdsLayer, TheGateRunsItsActionAtOnceWithOrWithoutAController) {
    int ran = 0;
    AdsManager::ShowInterstitial("load_menu", [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "no controller yet: the game must still leave the menu";
    Boot();
    AdsManager::ShowInterstitial("ad_restart", [&] { ++ran; });
    EXPECT_EQ(ran, 2);
    // An empty action must be accepted and not called.
    AdsManager::ShowInterstitial("load_game", nullptr);  // no action: nothing to run
}

TEST_F(AdsLayer, InitMakesASurvivingControllerObjectAndCompletesEachTime) {
    Boot();
    EXPECT_EQ(initialized, 1);
    ASSERT_NE(AdsManager::adController(), nullptr);
    EXPECT_TRUE(AdsManager::adController()->Initialized());
    engine::SceneObject* holder = engine::SceneObject::Find("AdsManager");
    ASSERT_NE(holder, nullptr);
    // Being in the persistent scene is what lets the controller outlive a change of scene.
    EXPECT_EQ(holder->scene(), &engine->persistentScene());
    // A second Init makes a second object; the boot guards against it.
    AdsManager::Init([this] { ++initialized; });
    EXPECT_EQ(initialized, 2);
    int objects = 0;
    // Find returns a single object, so the roots are counted one by one to see that both holders
    // exist.
    for (engine::SceneObject* r : engine::SceneObject::AllRoots()) objects += r->name == "AdsManager" ? 1 : 0;
    EXPECT_EQ(objects, 2);
}

TEST_F(AdsLayer, ARewardedVideoGrantsItsBenefitOnlyWhenOnlineAndReady) {
    services::MediationService* service = Boot();
    auto* button = engine::SceneObject::Create("Repair")->AddComponent<CountingRewardButton>();
    // The two conditions are broken one at a time, first the network and then the video, so each
    // must block the reward by itself.
    Application::SetInternetReachabilityOverride(Application::Reachability::NotReachable);
    button->WatchAds();
    EXPECT_EQ(button->rewards, 0);
    EXPECT_FALSE(button->isWatched);
    Application::SetInternetReachabilityOverride(Application::Reachability::ViaLocalAreaNetwork);
    service->rewardedReady = false;
    button->WatchAds();
    EXPECT_EQ(button->rewards, 0) << "no video ready, no reward";
    service->rewardedReady = true;
    button->WatchAdsAt("ad_repair_broken");
    EXPECT_EQ(button->rewards, 1);
    EXPECT_TRUE(button->isWatched);
    EXPECT_EQ(button->thePlacement, "ad_repair_broken");
    // One restart after three attempts: the two refused ones must not restart the interval, only
    // the video that was shown.
    EXPECT_EQ(service->intervalRestarts(), 1);
    // Watched offers stay: the mediation controller never asks to hide them.
    button->gameObject()->SetActive(false);
    button->gameObject()->SetActive(true);
    EXPECT_TRUE(button->gameObject()->activeSelf());
}

TEST_F(AdsLayer, WithoutAControllerRewardedVideosAreNotOffered) {
    auto* button = engine::SceneObject::Create("Repair")->AddComponent<CountingRewardButton>();
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    EXPECT_FALSE(AdsManager::DisableOnWatched());
    // Boot was not called, so the button has to cope with there being no controller and grant
    // nothing.
    button->WatchAds();
    EXPECT_EQ(button->rewards, 0);
}

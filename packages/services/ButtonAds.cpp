/*
 * Carries a button press to AdsManager and the earned reward back to the button, where
 * CompleteMethod grants the benefit through the RewardedAction override.
 */
#include "packages/services/ButtonAds.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "packages/services/AdsManager.h"

namespace services {

ENGINE_REGISTER(ButtonAds) {
    t.Field("isWatched", &ButtonAds::isWatched);
    t.Field("rewardID", &ButtonAds::rewardID);
    t.Field("thePlacement", &ButtonAds::thePlacement);
    t.Method("WatchAds", &ButtonAds::WatchAds);
    t.Method("WatchAdsAt", &ButtonAds::WatchAdsAt);
}

void ButtonAds::WatchAdsAt(const std::string& placement) {
    thePlacement = placement;
    WatchAds();
}

void ButtonAds::WatchAds() {
    engine::Ref<ButtonAds> self(this);
    AdsManager::ShowRewarded(
        [self] {
            if (ButtonAds* b = self.get()) b->CompleteMethod();
        },
        thePlacement);
}

void ButtonAds::CompleteMethod() {
    AdsManager::ResetInterstitial();
    // Set before RewardedAction, so an override already sees the offer as watched.
    isWatched = true;
    RewardedAction();
}

void ButtonAds::OnEnable() {
    if (isWatched && AdsManager::DisableOnWatched()) {
        gameObject()->SetActive(false);
        // Leaves before ActionOnEnable, so derived buttons do no set-up for an offer that was just
        // hidden.
        return;
    }
    ActionOnEnable();
}

} // namespace services

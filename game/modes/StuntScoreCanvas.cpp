/*
 * Collects points into one open run and turns it into experience. Each frame Update detects the
 * followed car's stunt, adds points and refills rewardTimer; when the timer runs out, a run with
 * canReward set goes through PayOut and any other is dropped by ClearRun. GetCrash and GetBonus
 * add points from outside and zero the timer, so that the next scoring Update settles the run.
 * PayOut compares the next car before and after adding experience to decide on the badge, which
 * ButtonUnlock takes down.
 */
#include "game/modes/StuntScoreCanvas.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/modes/MissionFlow.h"
#include "game/state/ExpManager.h"
#include "game/state/GameData.h"
#include "game/state/NextCarDisplay.h"
#include "game/state/NumberFormat.h"
#include "game/state/TextCase.h"
#include "game/ui/BeamCanvas.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/vehicle/VehicleController.h"

using engine::Ref;

engine::Ref<StuntScoreCanvas> StuntScoreCanvas::Instance;

ENGINE_REGISTER(StuntScoreCanvas) {
    t.Field("rewardAlpha", &StuntScoreCanvas::rewardAlpha);
    t.Field("rewardAmount", &StuntScoreCanvas::rewardAmount);
    t.Field("goalGO", &StuntScoreCanvas::goalGO);
    t.Field("goalTitle", &StuntScoreCanvas::goalTitle);
    t.Field("goalAmount", &StuntScoreCanvas::goalAmount);
    t.Field("carDisplay", &StuntScoreCanvas::carDisplay);
    t.Field("tapToUnlock", &StuntScoreCanvas::tapToUnlock);
    t.Field("ignoreCounterTimer", &StuntScoreCanvas::ignoreCounterTimer);
    t.Field("rewardTimer", &StuntScoreCanvas::rewardTimer);
    t.Field("canReward", &StuntScoreCanvas::canReward);
    t.Field("currentReward", &StuntScoreCanvas::currentReward);
    t.Field("minimumJump", &StuntScoreCanvas::minimumJump);
    t.Field("minimumDrift", &StuntScoreCanvas::minimumDrift);
    t.Field("minimumHigh", &StuntScoreCanvas::minimumHigh);
    t.Field("minimumCrash", &StuntScoreCanvas::minimumCrash);
    t.Field("minimumReward", &StuntScoreCanvas::minimumReward);
    t.Field("multJump", &StuntScoreCanvas::multJump);
    t.Field("multDrift", &StuntScoreCanvas::multDrift);
    t.Field("multHigh", &StuntScoreCanvas::multHigh);
    t.Field("multCrash", &StuntScoreCanvas::multCrash);
    t.Field("tweens", &StuntScoreCanvas::tweens);
    t.Method("ButtonUnlock", &StuntScoreCanvas::ButtonUnlock);
}

namespace {
// A new Stunt needs a case here, in MinimumOf and in WordKeyOf; the defaults give rate 0 and
// minimum 0, so it would earn nothing yet make the run payable at once.
float RateOf(const StuntScoreCanvas& s, StuntScoreCanvas::Stunt stunt) {
    switch (stunt) {
    case StuntScoreCanvas::Stunt::Flying: return s.multJump;
    case StuntScoreCanvas::Stunt::HighSpeed: return s.multHigh;
    case StuntScoreCanvas::Stunt::Drift: return s.multDrift;
    default: return 0;
    }
}
float MinimumOf(const StuntScoreCanvas& s, StuntScoreCanvas::Stunt stunt) {
    switch (stunt) {
    case StuntScoreCanvas::Stunt::Flying: return s.minimumJump;
    case StuntScoreCanvas::Stunt::HighSpeed: return s.minimumHigh;
    case StuntScoreCanvas::Stunt::Drift: return s.minimumDrift;
    default: return 0;
    }
}
const char* WordKeyOf(StuntScoreCanvas::Stunt stunt) {
    switch (stunt) {
    case StuntScoreCanvas::Stunt::Flying: return "air";
    case StuntScoreCanvas::Stunt::HighSpeed: return "high_speed";
    case StuntScoreCanvas::Stunt::Drift: return "drift";
    default: return "";
    }
}
std::shared_ptr<engine::Sprite> ShopIcon(int carIndex) {
    const auto& cars = GameData::carInfos();
    if (carIndex < 0 || carIndex >= static_cast<int>(cars.size())) return nullptr;
    return engine::Resources::TryLoad<engine::Sprite>(cars[static_cast<std::size_t>(carIndex)].shopIcon);
}
} // namespace

void StuntScoreCanvas::Awake() {
    Instance = this;
    // Read before any payout moves the label, as PayoutDisplay returns it to this height.
    if (rewardAlpha) rewardDefaultPos = rewardAlpha->transform()->localPosition().y;
    if (goalGO) goalGO->SetActive(false);
}

void StuntScoreCanvas::Start() {
    if (ExpManager* exp = ExpManager::Instance.get()) {
        // Old and new start equal, so cars reached earlier do not raise the badge at the first
        // payout.
        oldCarIndex = newCarIndex = exp->FindNextCar();
        oldAllOpened = newAllOpened = exp->AllOpened();
    }
}

void StuntScoreCanvas::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

vehicle::VehicleController* StuntScoreCanvas::FollowedVehicle() { return MissionFlow::FollowedVehicle(); }

// The factor 3.6 turns m/s into km/h: 42 m/s gives 151.2 and counts, 41 m/s gives 147.6 and does
// not. One enabled wheel skidding sideways is enough for a drift.
StuntScoreCanvas::Stunt StuntScoreCanvas::DetectStunt(const vehicle::VehicleController& v) {
    if (!v.IsGrounded()) return Stunt::Flying;
    if (v.Speed() * 3.6f > kHighSpeedKmh) return Stunt::HighSpeed;
    for (const auto& w : v.wheels)
        if (w && w->enabled() && w->isSkiddingLaterally) return Stunt::Drift;
    return Stunt::None;
}

void StuntScoreCanvas::Update() {
    const float dt = engine::Time::deltaTime();
    // Points of the open run are kept when the followed car changes.
    if (vehicle::VehicleController* followed = FollowedVehicle(); followed != car.get()) {
        car = followed;
        vehicleController = followed;
    }
    ignoreCounterTimer -= dt;
    rewardTimer -= dt;
    // Nothing is detected, paid or dropped during this time; points from a crash or bonus wait
    // until it ends.
    if (ignoreCounterTimer > 0) return;
    if (rewardTimer <= 0) {
        if (canReward) {
            PayOut();
            return;
        }
        ClearRun();
    }
    if (car && !car->enabled()) engine::Log::Error("NO CAR");
    const Stunt stunt = vehicleController ? DetectStunt(*vehicleController) : Stunt::None;
    if (stunt == Stunt::None) {
        // A brief hop is dropped at once: at the default rate 0.1 s of flight earns 0.5, below the
        // minimum of 1. After 0.4 s (2 points) the run stays open until the timer ends.
        if (currentReward < minimumReward) ClearRun();
        return;
    }
    currentReward += RateOf(*this, stunt) * dt;
    // With the decrement above, each stunt frame gains 4 * dt, so the timer fills in about 0.25 s;
    // the cap of 1 closes a run at most about 1 s after its last stunt.
    rewardTimer = std::min(rewardTimer + 5 * dt, 1.0f);
    // The whole run is measured, not just this stunt: 3 points of flight and 2 of drift reach the
    // default drift minimum of 5.
    if (currentReward >= MinimumOf(*this, stunt)) {
        ShowCallout(WordKeyOf(stunt));
        if (goalAmount) goalAmount->text = NumberFormat::Whole(currentReward);
        canReward = true;
    }
}

void StuntScoreCanvas::LateUpdate() {
    // While the badge shows, the next-car picture stays on the car just reached.
    if (tapToUnlock && tapToUnlock->activeSelf() && carDisplay && carDisplay->car)
        if (auto icon = ShopIcon(openedIndex); icon && carDisplay->car->sprite != icon) carDisplay->car->sprite = icon;
}

void StuntScoreCanvas::GetCrash(float damage, vehicle::VehicleController* by) {
    if (!by || by != car.get()) return;
    // Closes the run even for a weak hit, which leaves canReward as it was: a run already marked
    // is paid, another is lost. By default a hit of 2 adds 6 points.
    rewardTimer = 0;
    if (damage >= minimumCrash) {
        currentReward += multCrash * damage;
        ShowCallout("crash");
        if (goalAmount) goalAmount->text.clear();
        canReward = true;
    }
}

void StuntScoreCanvas::GetBonus(float bonus) {
    rewardTimer = 0;
    currentReward += bonus;
    ShowCallout("bonus");
    if (goalAmount) goalAmount->text.clear();
    canReward = true;
}

void StuntScoreCanvas::PayOut() {
    StopRoutine(payoutRoutine_);
    if (rewardAlpha) engine::Tweener::Kill(*rewardAlpha->gameObject());
    // The amount is passed by value, because ClearRun zeroes currentReward before the routine
    // shows it.
    payoutRoutine_ = StartRoutine(PayoutDisplay(currentReward));
    if (ExpManager* exp = ExpManager::Instance.get()) {
        exp->AddExp(currentReward);
        if (carDisplay && carDisplay->inited) carDisplay->UpdateMe();
        newCarIndex = exp->FindNextCar();
        newAllOpened = exp->AllOpened();
        // AllOpened is compared too, so that the last unlock counts even if the index stays the
        // same.
        if (newCarIndex != oldCarIndex || newAllOpened != oldAllOpened) {
            if (tapToUnlock) tapToUnlock->SetActive(true);
            // The car that was next before the payout is the one reached: when next moves from 3
            // to 4, the badge stands for 3.
            openedIndex = oldCarIndex;
            oldCarIndex = newCarIndex;
            oldAllOpened = newAllOpened;
            for (const auto& t : tweens)
                if (t) t->PlayForward();
        }
        if (tapToUnlock && tapToUnlock->activeSelf() && carDisplay && carDisplay->car)
            carDisplay->car->sprite = ShopIcon(openedIndex);
    }
    ClearRun();
}

void StuntScoreCanvas::ClearRun() {
    currentReward = 0;
    rewardTimer = 0;
    // Update calls this on idle frames too; the flag starts the hide routine once instead of
    // restarting its 1 s wait each time.
    if (!isHiding) {
        isHiding = true;
        StopRoutine(hideRoutine_);
        hideRoutine_ = StartRoutine(HideCallout());
    }
    canReward = false;
    if (newAllOpened && carDisplay) carDisplay->gameObject()->SetActive(false);
}

void StuntScoreCanvas::ShowCallout(const std::string& wordKey) {
    isHiding = false;
    // A hide still waiting would otherwise switch off the callout just shown.
    StopRoutine(hideRoutine_);
    if (goalGO) goalGO->SetActive(true);
    if (goalTitle) goalTitle->text = TextCase::Upper(localization::LocalizationTable::GetText(wordKey));
}

engine::Routine StuntScoreCanvas::HideCallout() {
    co_await engine::WaitForSeconds(1);
    if (goalGO) goalGO->SetActive(false);
}

engine::Routine StuntScoreCanvas::PayoutDisplay(float amount) {
    co_await engine::NextFrame();
    if (goalGO) goalGO->SetActive(false);
    if (rewardAmount) rewardAmount->text = NumberFormat::Whole(amount);
    if (!rewardAlpha) co_return;
    engine::Transform* label = rewardAlpha->transform();
    const Ref<engine::CanvasGroup> group = rewardAlpha;
    engine::Tweener::Value(1, 0, 1, [group](float a) {
        if (group) group->alpha = a;
    }).SetLink(rewardAlpha->gameObject());
    engine::Vector3 up = label->localPosition();
    // Measured from the rest height, not the current one, so payouts that cut each other short do
    // not push the label ever higher: with rest 40 the target is always 140.
    up.y = rewardDefaultPos + 100;
    engine::Tweener::MoveLocal(*label, up, 1);
    co_await engine::WaitForSeconds(1);
    // Checked and fetched again, since the label may be gone after the wait.
    if (!rewardAlpha) co_return;
    engine::Vector3 rest = rewardAlpha->transform()->localPosition();
    rest.y = rewardDefaultPos;
    rewardAlpha->transform()->SetLocalPosition(rest);
}

void StuntScoreCanvas::ButtonUnlock() {
    if (BeamCanvas* canvas = BeamCanvas::Instance.get()) canvas->OpenUnlocked(openedIndex);
    if (!newAllOpened && carDisplay) carDisplay->gameObject()->SetActive(true);
    if (tapToUnlock) tapToUnlock->SetActive(false);
    for (const auto& t : tweens)
        if (t) t->Rewind();
}

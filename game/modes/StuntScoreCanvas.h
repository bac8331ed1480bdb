#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

class NextCarDisplay;
namespace vehicle {
class VehicleController;
}

// The play scene's stunt score: turns flying, high speed, drifts, crashes and bonuses of the
// followed car into experience. A run stays open while stunts follow one another and is paid
// out about a second after the last one, or at once after a hit; a payout that reaches the next
// car of the unlock ladder shows the tap-to-unlock badge.
class StuntScoreCanvas : public engine::Behaviour {
    ENGINE_COMPONENT(StuntScoreCanvas, engine::Behaviour)
public:
    enum class Stunt { None, Flying, HighSpeed, Drift };

    // The live stunt score, set when created.
    static engine::Ref<StuntScoreCanvas> Instance;

    engine::Ref<engine::CanvasGroup> rewardAlpha;  // payout label group that rises and fades
    engine::Ref<engine::Text> rewardAmount;        // payout label
    engine::Ref<engine::SceneObject> goalGO;       // running-stunt callout
    engine::Ref<engine::Text> goalTitle;
    engine::Ref<engine::Text> goalAmount;
    engine::Ref<NextCarDisplay> carDisplay;
    engine::Ref<engine::SceneObject> tapToUnlock;  // badge shown after a payout that unlocked a car
    float ignoreCounterTimer = 0;  // seconds during which nothing is scored
    float rewardTimer = 0;         // seconds before the open run closes, 0..1
    bool canReward = false;        // the open run reached a stunt's minimum and will be paid
    float currentReward = 0;       // points of the open run
    float minimumJump = 5;
    float minimumDrift = 5;
    float minimumHigh = 5;
    float minimumCrash = 1;        // smallest crash size that scores
    float minimumReward = 1;       // below this an idle run is dropped at once
    float multJump = 5;            // points per second while flying
    float multDrift = 5;           // points per second while drifting
    float multHigh = 4;            // points per second above 150 km/h
    float multCrash = 3;           // points per unit of crash size
    float rewardDefaultPos = 0;    // rest height of the payout label
    std::vector<engine::Ref<engine::TweenAnimation>> tweens;  // badge animations
    engine::Ref<vehicle::VehicleController> car;               // the followed vehicle
    engine::Ref<vehicle::VehicleController> vehicleController; // its controller
    bool isHiding = false;         // a callout hide is pending
    int oldCarIndex = 0;           // next car to unlock before the last payout
    int newCarIndex = 0;           // next car to unlock after the last payout
    bool oldAllOpened = false;
    bool newAllOpened = false;
    int openedIndex = 0;           // car reached by the last unlocking payout

    // Speed above which driving on the ground counts as high speed, km/h.
    static constexpr float kHighSpeedKmh = 150;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // A crash of the given size (0 or more) by the given vehicle; a zero size only closes the run.
    // Reports from any other vehicle than the followed one are ignored.
    void GetCrash(float damage, vehicle::VehicleController* car);
    // A collected bonus worth the given points; the run is paid at the next frame.
    void GetBonus(float bonus);
    // The tap-to-unlock badge: opens the unlocked-car popup for the car just reached.
    void ButtonUnlock();

    // The continuous stunt the vehicle performs now, by precedence: flying, high speed, drift.
    static Stunt DetectStunt(const vehicle::VehicleController& vehicle);

private:
    void PayOut();
    void ClearRun();
    void ShowCallout(const std::string& wordKey);
    engine::Routine HideCallout();
    engine::Routine PayoutDisplay(float amount);
    static vehicle::VehicleController* FollowedVehicle();

    engine::RoutineHandle hideRoutine_;
    engine::RoutineHandle payoutRoutine_;
};

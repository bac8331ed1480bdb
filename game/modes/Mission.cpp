/*
 * Runs a mission from fly-over to payout. InitMission sets up the goals, CameraOn loops the
 * fly-over, PreStartMission ends it and StartMission lets Update count down. TriggerMission then
 * switches to slow motion, and Update waits for the car to come to rest. Either a spent timer or a
 * resting car leads through RecountResult and ResolveByStars to WinMission or LoseMission, whose
 * routine calls GameOver after a pause to pay and show the result. The flags isStarted,
 * isTriggered and isOver decide which phase Update serves.
 */
#include "game/modes/Mission.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/tween/Tweener.h"
#include "game/modes/IMissionHelper.h"
#include "game/modes/MissionCheckpointsContainer.h"
#include "game/modes/MissionFlow.h"
#include "game/modes/MissionListener.h"
#include "game/modes/MissionPopup.h"
#include "game/modes/MissionTimerHUD.h"
#include "game/modes/MissionsCinematicCamera.h"
#include "game/modes/MissionsManager.h"
#include "game/state/ExpManager.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/MissionGoal.h"
#include "game/state/NumberFormat.h"
#include "game/state/PrefsSaver.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/vehicle/VehicleController.h"

using engine::Ref;
using engine::Time;
using engine::Transform;
using engine::Tweener;

ENGINE_REGISTER(Mission) {
    t.Field("playerSpawn", &Mission::playerSpawn);
    t.Field("cameraLerpDuration", &Mission::cameraLerpDuration);
    t.Field("cameraSwitchTime", &Mission::cameraSwitchTime);
    t.Field("cameraPoses", &Mission::cameraPoses);
    t.Field("cameraOffsets", &Mission::cameraOffsets);
    t.Field("currentTexts", &Mission::currentTexts);
    t.Field("texts", &Mission::texts);
    t.Field("slowMoFactor", &Mission::slowMoFactor);
    t.Field("time", &Mission::time);
    t.Field("damageFactor", &Mission::damageFactor);
    t.Field("isTriggered", &Mission::isTriggered);
    t.Field("isOver", &Mission::isOver);
    t.Field("isStarted", &Mission::isStarted);
    t.Field("isWin", &Mission::isWin);
    t.Field("oldStars", &Mission::oldStars);
    t.Field("currentStars", &Mission::currentStars);
    t.Field("missionPopup", &Mission::missionPopup);
    t.Field("missionIndex", &Mission::missionIndex);
    t.Method("SkipSlowMo", &Mission::SkipSlowMo);
}

void Mission::Awake() {
    if (playerSpawn) playerSpawn->gameObject()->SetActive(false);
}

void Mission::Start() {
    if (!missionPopup) missionPopup = MissionFlow::Popup();
}

// IMissionHelper is no component type, so it is found by a cast over the object's components. One
// already marked for destruction is passed over.
IMissionHelper* Mission::Helper() const {
    for (const auto& c : gameObject()->components())
        if (auto* h = dynamic_cast<IMissionHelper*>(c.get()); h && !c->IsPendingDestroy()) return h;
    return nullptr;
}

MissionCheckpointsContainer* Mission::Checkpoints() const {
    return gameObject()->GetComponentInChildren<MissionCheckpointsContainer>(true);
}

// listeners and goalWords_ grow together, so an index means the same goal in both. A target that
// fails is left out of both and later goals move up: if the second of three fails, the third gets
// index 1 and the second result row.
void Mission::InitMission(const MissionInfo& info) {
    myInfo = info;
    listeners.clear();
    goalWords_.clear();
    for (std::size_t i = 0; i < info.targets.size(); ++i) {
        const MissionTargetInfo& target = info.targets[i];
        engine::SceneObject* copy = target.listener ? engine::SceneObject::Instantiate(*target.listener, transform()) : nullptr;
        MissionListener* listener = copy ? copy->GetComponent<MissionListener>() : nullptr;
        if (!listener) {
            engine::Log::Error("mission ", missionIndex, " goal ", i, " (", target.wordID,
                               ") has no listener template with a goal listener; the goal is left out");
            if (copy) engine::SceneObject::Destroy(copy);
            continue;
        }
        listeners.emplace_back(listener);
        goalWords_.push_back(target.wordID);
    }
    oldStars = PrefsSaver::GetInt(GameConstants::MissionStarsKey(missionIndex), 0);
}

void Mission::Update() {
    const float scale = Time::timeScale();
    // Resuming from the pause screen sets the time scale to 1; the slow-motion phase goes on.
    if (isTriggered && !isOver && lastTimeScale_ == 0 && scale == 1 && slowMoScale_ > 0) Time::SetTimeScale(slowMoScale_);
    // Read again, because the line above may just have changed the scale.
    lastTimeScale_ = Time::timeScale();

    if (isTriggered && !isOver) {
        if (vehicle::VehicleController* car = vehicle::VehicleController::Active()) {
            if (car->Speed() < 1) {
                // Real time, so slow motion does not stretch the wait: at scale 0.3, three scaled
                // seconds would last ten real ones. A single frame at speed 1 or more starts the
                // count afresh.
                stuckTime += Time::unscaledDeltaTime();
                if (stuckTime >= 3) {
                    stuckTime = 0;
                    // The recount must come first, since ResolveByStars chooses by currentStars,
                    // which the recount raises.
                    RecountResult();
                    ResolveByStars();
                }
            } else {
                stuckTime = 0;
            }
        }
    }
    if (isStarted && !isTriggered && !isOver) {
        // Scaled time, so the run-up timer stands still while the time scale is 0.
        time -= Time::deltaTime();
        if (MissionTimerHUD* hud = MissionTimerHUD::Instance.get(); hud && hud->timer) {
            hud->timer->text = TimerText(time);
            hud->timer->color = time > 10 ? engine::Color::white() : engine::Color(1, 0, 0, 1);
        }
        if (time <= 0) {
            if (missionPopup) missionPopup->CloseInGame();
            RecountResult();
            ResolveByStars();
        }
    }
}

void Mission::ResolveByStars() {
    if (currentStars <= 0) LoseMission();
    else WinMission();
}

std::string Mission::TimerText(float secondsLeft) {
    // The fraction is cut off: 65.9 seconds reads 01:05, and the last second before the end reads
    // 00:00.
    const int whole = std::max(0, static_cast<int>(secondsLeft));
    return NumberFormat::TwoDigits(whole / 60) + ":" + NumberFormat::TwoDigits(whole % 60);
}

void Mission::PreStartMission() {
    CameraOff();
    if (texts) texts->SetActive(false);
    if (MissionCheckpointsContainer* c = Checkpoints()) c->FirstCheckPoint();
}

void Mission::StartMission() {
    MissionFlow::ClosePause();
    isStarted = true;
}

// Works once per run; later calls return at the flags. Setting isTriggered also stops the run-up
// timer in Update, so from here the run ends by the car coming to rest or by a direct call to win
// or lose.
void Mission::TriggerMission() {
    if (isTriggered || isOver) return;
    isTriggered = true;
    // OverMission tells the helper again, so a helper must bear EndMission twice in one run.
    if (IMissionHelper* h = Helper()) h->EndMission();
    MissionFlow::OpenPause();
    MissionFlow::DestroyBrokenPopup();
    if (vehicle::VehicleController* car = vehicle::VehicleController::Active()) {
        car->input.enabled = false;
        StartRoutine(HoldThrottle(Ref<engine::Component>(car)));
    }
    // Kept apart from the engine's time scale so that Update can restore it after a pause: the
    // scale goes from 0.3 to 0, returns as 1 and is put back to 0.3.
    slowMoScale_ = slowMoFactor;
    Time::SetTimeScale(slowMoFactor);
    lastTimeScale_ = slowMoFactor;
    if (missionPopup) missionPopup->OpenSlowMo();
    if (MissionsManager* m = MissionsManager::Instance.get())
        if (auto* cam = m->gameObject()->GetComponentInChildren<MissionsCinematicCamera>(true)) cam->StartCamera();
}

engine::Routine Mission::HoldThrottle(Ref<engine::Component> vehicle) {
    for (;;) {
        co_await engine::NextFrame();
        // The cast gives null once the car is gone, which ends an otherwise endless loop.
        auto* car = dynamic_cast<vehicle::VehicleController*>(vehicle.get());
        if (!car) co_return;
        car->input.SetThrottle(0);
    }
}

// isOver lets the first of WinMission and LoseMission through and turns away later calls, so one
// GameOverRoutine runs per run.
void Mission::WinMission() {
    if (isOver) return;
    RecountResult();
    isWin = true;
    OverMission();
    StartRoutine(GameOverRoutine(true));
}

void Mission::LoseMission() {
    if (isOver) return;
    // Read before the recount, so the stars already held decide whether the lose turns into a win.
    isWin = currentStars > 0;
    RecountResult();
    OverMission();
    StartRoutine(GameOverRoutine(isWin));
}

void Mission::OverMission() {
    // Set before anything else here, so that Update's timer and rest checks are off and a nested
    // win or lose call returns at once.
    isOver = true;
    if (IMissionHelper* h = Helper()) h->EndMission();
    MissionFlow::OpenPause();
    MissionFlow::DestroyBrokenPopup();
    if (vehicle::VehicleController* car = vehicle::VehicleController::Active()) car->SetEnabled(false);
}

engine::Routine Mission::GameOverRoutine(bool win) {
    // A scale other than 1 means slow motion is running, and the wait follows that scale;
    // otherwise one real second is enough.
    if (Time::timeScale() != 1) co_await engine::WaitForSeconds(3);
    else co_await engine::WaitForSecondsRealtime(1);
    GameOver(win);
}

void Mission::SetStars(int star) { currentStars = std::max(currentStars, star); }

float Mission::GoalFill(float value, float target) {
    // Written as !(target > 0) so that a NaN target is caught too; a NaN value also gives 0 and
    // cannot spoil the average.
    if (!(target > 0) || std::isnan(value)) return 0;
    return std::clamp(value, 0.0f, target) / target;
}

// Each comparison adds 0 or 1: a fill of 0.65 passes 0.3 and 0.6, which makes 2 stars.
int Mission::StarsFor(float a) { return (a >= 0.3f) + (a >= 0.6f) + (a >= 0.9f); }

// Averages the fills with equal weight: fills of 1 and 0.4 give 0.7, so 2 stars. Row i belongs to
// listener i; without a popup, or with fewer rows than goals, the stars are still counted.
// Repeated calls are fine, since SetStars never lowers the result.
void Mission::RecountResult() {
    std::vector<Ref<MissionGoal>> rows;
    if (missionPopup) rows = missionPopup->missionGoals;
    // Hidden first, so that rows without a goal do not stay on show.
    for (const auto& row : rows)
        if (row) row->gameObject()->SetActive(false);
    float sum = 0;
    int counted = 0;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        MissionListener* l = listeners[i].get();
        if (!l) continue;
        const float target = l->GetTarget();
        if (!(target > 0))
            engine::Log::Warning("mission ", missionIndex, " goal ", i, " has the target ", target, "; it counts as not reached");
        const float fill = GoalFill(l->GetValue(), target);
        const float shown = target > 0 ? std::clamp(l->GetValue(), 0.0f, target) : 0.0f;
        if (i < rows.size() && rows[i]) {
            MissionGoal* row = rows[i].get();
            row->gameObject()->SetActive(true);
            if (row->desc) row->desc->text = localization::LocalizationTable::GetText(goalWords_[i]);
            if (row->fill) row->fill->fillAmount = fill;
            if (row->progress) row->progress->text = NumberFormat::Whole(shown) + "/" + NumberFormat::Whole(target);
        }
        sum += fill;
        // A goal without a positive target counts here with fill 0 and lowers the average, while a
        // listener that is gone is not counted.
        ++counted;
    }
    // Also keeps the average below from dividing by zero.
    if (counted == 0) return;  // no goals: no stars
    SetStars(StarsFor(sum / static_cast<float>(counted)));
}

// Needs the rows as RecountResult left them, since the check marks read their fillAmount. oldStars
// is not raised after paying, so a second call in the same run would pay again; isOver keeps the
// win and lose path to one call.
void Mission::GiveReward() {
    if (!isWin && currentStars > 0) {
        engine::Log::Error("WTF MORE STARS FOR LOSE?");
        currentStars = 0;
    }
    if (missionPopup) {
        const auto& rows = missionPopup->missionGoals;
        for (std::size_t i = 0; i < listeners.size() && i < rows.size(); ++i)
            if (MissionGoal* row = rows[i].get(); row && row->check)
                row->check->SetActive(currentStars > 0 && row->fill && row->fill->fillAmount > 0.1f);
    }
    const float reward = myInfo.RewardFor(oldStars, currentStars);
    // A replay that does not beat the stored stars pays nothing and leaves the store alone: with 2
    // stored, a run of 2 changes nothing, while a run of 3 pays and stores 3.
    if (currentStars > oldStars) {
        if (ExpManager* exp = ExpManager::Instance.get()) {
            exp->expCurrent += reward;
            exp->UpdateCanvas();
            exp->SaveExp();
        } else {
            // No manager in this scene: the total in the store still grows.
            PrefsSaver::SetFloat(GameConstants::TotalExp, PrefsSaver::GetFloat(GameConstants::TotalExp, 0) + reward);
        }
        PrefsSaver::SetInt(GameConstants::MissionStarsKey(missionIndex), currentStars);
    }
    if (!missionPopup) return;
    MissionPopup& p = *missionPopup;
    if (currentStars > 0) {
        if (p.rewardIcon) {
            p.rewardIcon->gameObject()->SetActive(true);
            // Stars 1 to 3 become icon indices 0 to 2; the enclosing test keeps the index from
            // going below 0.
            p.rewardIcon->sprite = MissionFlow::RewardIcon(currentStars - 1);
        }
        if (p.rewardAmount) {
            p.rewardAmount->text = NumberFormat::Whole(reward);
            // A replay can earn stars yet no experience; then the star icon shows without an
            // amount.
            p.rewardAmount->gameObject()->SetActive(reward != 0);
        }
        if (p.xpIcon) p.xpIcon->SetActive(reward != 0);
    } else {
        if (p.rewardIcon) p.rewardIcon->gameObject()->SetActive(false);
        if (p.rewardAmount) p.rewardAmount->gameObject()->SetActive(false);
        if (p.xpIcon) p.xpIcon->SetActive(false);
    }
}

void Mission::GameOver(bool win) {
    // Undoes the slow motion before the result screen opens.
    Time::SetTimeScale(1);
    MissionFlow::ResetCameraToTps();
    if (MissionsManager* m = MissionsManager::Instance.get())
        if (auto* cam = m->gameObject()->GetComponentInChildren<MissionsCinematicCamera>(true)) cam->EndCamera();
    if (!win) {
        GiveReward();
        if (missionPopup) missionPopup->OpenLose();
        MissionFlow::ReportEnd(missionIndex, "lose");
        return;
    }
    // Goals may have moved on during the wait in GameOverRoutine, so they are measured once more
    // before the reward is worked out.
    RecountResult();
    GiveReward();
    if (missionPopup) missionPopup->OpenWin();
    MissionFlow::ReportEnd(missionIndex, "win");
    // Mission 0 needs one star; after that missions 3, 6, 9 and so on need all three.
    if ((missionIndex == 0 && currentStars >= 1) || (missionIndex != 0 && missionIndex % 3 == 0 && currentStars == 3))
        GameData::TryShowRate();
}

void Mission::SkipSlowMo() {
    // Stored as well, so that resuming from a pause returns to 0.95 and not to slowMoFactor. As
    // 0.95 is not 1, GameOverRoutine still takes its scaled wait.
    slowMoScale_ = 0.95f;
    Time::SetTimeScale(0.95f);
}

void Mission::HideAllTexts() {
    for (const auto& t : currentTexts)
        if (t) t->SetActive(false);
}

// Puts the rig at the first pose and starts a loop: FlyGlide drifts from a pose to its offset,
// FlyHop moves to the next pose, and each starts the other on completion until isFly is cleared.
// Without a rig or a first pose, only the caption shows.
void Mission::CameraOn() {
    isFly = true;
    Transform* rig = MissionFlow::CameraRig(true);
    HideAllTexts();
    if (!currentTexts.empty() && currentTexts[0]) currentTexts[0]->SetActive(true);
    indexTo = 0;
    if (!rig || cameraPoses.empty() || !cameraPoses[0]) return;
    rig->SetPositionAndRotation(cameraPoses[0]->position(), cameraPoses[0]->rotation());
    StartRoutine(FlyOverStart());
}

engine::Routine Mission::FlyOverStart() {
    co_await engine::WaitForSeconds(0.5);
    // CameraOff may have come during the half second.
    if (isFly) FlyGlide();
}

namespace {
// The pose at index i of a list, or null.
Transform* PoseAt(const std::vector<Ref<Transform>>& poses, int i) {
    return i >= 0 && i < static_cast<int>(poses.size()) ? poses[static_cast<std::size_t>(i)].get() : nullptr;
}
} // namespace

void Mission::FlyGlide() {
    Transform* rig = MissionFlow::CameraRig(false);
    if (!rig) return;
    // Ends the moves still running on the rig, so that two tweens do not pull at it.
    Tweener::Kill(*rig->gameObject());
    Transform* from = PoseAt(cameraPoses, indexTo);
    Transform* to = PoseAt(cameraOffsets, indexTo);
    if (from) rig->SetRotation(from->rotation());
    // Without an end pose no tween starts, so the loop stops here.
    if (!to) return;
    // The tween may outlast the mission, so the callback holds a Ref and tests it instead of using
    // this.
    Ref<Mission> self(this);
    Tweener::Move(*rig, to->position(), cameraLerpDuration).OnComplete([self] {
        if (self && self->isFly) self->FlyHop();
    });
    Tweener::Rotate(*rig, to->rotation(), cameraLerpDuration);
}

void Mission::FlyHop() {
    Transform* rig = MissionFlow::CameraRig(false);
    // The empty test also protects the remainder below from a division by zero.
    if (!rig || cameraPoses.empty()) return;
    if (indexTo < static_cast<int>(currentTexts.size()) && currentTexts[static_cast<std::size_t>(indexTo)])
        currentTexts[static_cast<std::size_t>(indexTo)]->SetActive(false);
    // Wraps after the last pose: with three poses the order is 0, 1, 2, 0. Captions are checked
    // against their own count, as there may be fewer of them.
    indexTo = (indexTo + 1) % static_cast<int>(cameraPoses.size());
    if (indexTo < static_cast<int>(currentTexts.size()) && currentTexts[static_cast<std::size_t>(indexTo)])
        currentTexts[static_cast<std::size_t>(indexTo)]->SetActive(true);
    Tweener::Kill(*rig->gameObject());
    Transform* to = PoseAt(cameraPoses, indexTo);
    if (!to) return;
    Ref<Mission> self(this);
    Tweener::Move(*rig, to->position(), cameraSwitchTime).SetEase(engine::Ease::Linear).OnComplete([self] {
        if (self && self->isFly) self->FlyGlide();
    });
    Tweener::Rotate(*rig, to->rotation(), cameraSwitchTime);
}

void Mission::CameraOff() {
    // Cleared before the tweens are killed, so that neither a completion callback nor a waiting
    // FlyOverStart sets the rig moving again.
    isFly = false;
    if (Transform* rig = MissionFlow::CameraRig(false)) Tweener::Kill(*rig->gameObject());
    MissionFlow::ResetCameraToTps();
}

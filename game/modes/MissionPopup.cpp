/*
 * Switches the pages of the mission popup and passes its buttons on to the missions manager, the
 * running mission and MissionFlow. Control runs from OpenStart through ButtonStart and the
 * count-down routine, which starts the mission, to the in-game, slow-motion and result pages. The
 * open methods also activate the popup's own object, because the count-down switches it off at its
 * end.
 */
#include "game/modes/MissionPopup.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionFlow.h"
#include "game/modes/MissionsManager.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "game/state/MissionGoal.h"
#include "game/state/NumberFormat.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "packages/localization/LocalizationTable.h"

ENGINE_REGISTER(MissionPopup) {
    t.Field("start", &MissionPopup::start);
    t.Field("over", &MissionPopup::over);
    t.Field("win", &MissionPopup::win);
    t.Field("lose", &MissionPopup::lose);
    t.Field("slowMo", &MissionPopup::slowMo);
    t.Field("counter", &MissionPopup::counter);
    t.Field("inGame", &MissionPopup::inGame);
    t.Field("startRewards", &MissionPopup::startRewards);
    t.Field("startXPs", &MissionPopup::startXPs);
    t.Field("startMedals", &MissionPopup::startMedals);
    t.Field("missionGoals", &MissionPopup::missionGoals);
    t.Field("rewardIcon", &MissionPopup::rewardIcon);
    t.Field("rewardAmount", &MissionPopup::rewardAmount);
    t.Field("xpIcon", &MissionPopup::xpIcon);
    t.Field("counterTxt", &MissionPopup::counterTxt);
    t.Field("counterTween", &MissionPopup::counterTween);
    t.Field("goColor", &MissionPopup::goColor);
    t.Method("ButtonStart", &MissionPopup::ButtonStart);
    t.Method("ButtonSkipSlowMo", &MissionPopup::ButtonSkipSlowMo);
    t.Method("ButtonContinue", &MissionPopup::ButtonContinue);
    t.Method("ButtonRestart", &MissionPopup::ButtonRestart);
    t.Method("ButtonMenu", &MissionPopup::ButtonMenu);
}

namespace {
Mission* RunningMission() {
    MissionsManager* m = MissionsManager::Instance.get();
    return m ? m->currentMission.get() : nullptr;
}
} // namespace

void MissionPopup::Show(const engine::Ref<engine::SceneObject>& page, bool on) {
    if (page) page->SetActive(on);
}

void MissionPopup::OpenStart() {
    gameObject()->SetActive(true);
    Show(start, true);
    Mission* m = RunningMission();
    // Without a running mission the page counts as having no stars, so no tier reads "OK".
    const int stored = m ? PrefsSaver::GetInt(GameConstants::MissionStarsKey(m->missionIndex), 0) : 0;
    for (std::size_t i = 0; i < startRewards.size(); ++i) {
        engine::Text* t = startRewards[i].get();
        if (!t) continue;
        const bool earned = static_cast<int>(i) < stored;
        // What finishing with i + 1 stars pays now: the tiers not won yet add up.
        if (m && i < m->myInfo.rewards.size()) t->text = NumberFormat::Whole(m->myInfo.RewardFor(stored, static_cast<int>(i) + 1));
        // Replaces the amount written just above. With 2 stored stars, rows 0 and 1 read "OK" and
        // lose their XP label, while row 2 keeps what RewardFor(2, 3) returns.
        if (earned) t->text = "OK";
        if (i < startXPs.size() && startXPs[i]) startXPs[i]->SetActive(!earned);
    }
    for (std::size_t i = 0; i < startMedals.size(); ++i)
        if (startMedals[i]) startMedals[i]->sprite = MissionFlow::RewardIcon(static_cast<int>(i));
}

// The pre-start must come before the counter, whose end calls the manager's StartMission.
void MissionPopup::ButtonStart() {
    if (MissionsManager* m = MissionsManager::Instance.get()) m->PreStartMission();
    StartCounter();
}

void MissionPopup::StartCounter() {
    Show(start, false);
    Show(counter, true);
    // Stopping the earlier routine keeps a second press from running two count-downs, which would
    // start the mission twice.
    StopRoutine(counter_);
    counter_ = StartRoutine(CountDown());
}

// Shows each number for one second, so the mission starts about 3 seconds after the first one
// appears.
engine::Routine MissionPopup::CountDown() {
    for (const char* n : {"3", "2", "1"}) {
        if (counterTxt) counterTxt->text = n;
        if (counterTween) counterTween->Restart();
        co_await engine::WaitForSeconds(1);
    }
    if (counterTxt) {
        counterTxt->text = localization::LocalizationTable::GetText("go");
        counterTxt->color = goColor;
    }
    if (counterTween) counterTween->Restart();
    // The mission starts as "go" appears; the wait that follows just keeps the word on screen for
    // another 0.9 s.
    AfterCounter();
    co_await engine::WaitForSeconds(0.9);
    Show(counter, false);
    gameObject()->SetActive(false);
}

void MissionPopup::AfterCounter() {
    if (MissionsManager* m = MissionsManager::Instance.get()) m->StartMission();
}

void MissionPopup::OpenInGame() {
    gameObject()->SetActive(true);
    // The activeSelf test makes repeated calls harmless: a page already on is left alone.
    if (inGame && !inGame->activeSelf()) inGame->SetActive(true);
}

void MissionPopup::CloseInGame() { Show(inGame, false); }

void MissionPopup::OpenSlowMo() {
    gameObject()->SetActive(true);
    Show(slowMo, true);
    Show(inGame, false);
}

void MissionPopup::ButtonSkipSlowMo() {
    Show(slowMo, false);
    // The mission ends its own slow motion. With none running, the time scale is set here, or the
    // game would stay slowed.
    if (Mission* m = RunningMission()) m->SkipSlowMo();
    else engine::Time::SetTimeScale(0.95f);
}

// Shared part of both results: it clears the play pages, and OpenWin or OpenLose then adds its own
// page on top. Neither of those hides the other's page.
void MissionPopup::OpenOver() {
    gameObject()->SetActive(true);
    Show(over, true);
    Show(slowMo, false);
    Show(inGame, false);
}

void MissionPopup::OpenWin() {
    OpenOver();
    Show(win, true);
}

void MissionPopup::OpenLose() {
    OpenOver();
    Show(lose, true);
}

// Before the last mission, the following index is returned whatever its stars: 3 of 10 gives 4.
// From 9 the search restarts at 0 and takes the first mission below 3 stars. If every one has 3, a
// random index is drawn; an empty list gives 0.
int MissionPopup::NextMission(int current, int count) {
    if (count <= 0) return 0;
    int next = current + 1;
    if (next < count) return next;
    for (int i = 0; i < count; ++i)
        if (PrefsSaver::GetInt(GameConstants::MissionStarsKey(i), 0) < 3) return i;
    return engine::Random::Range(0, count);
}

void MissionPopup::ButtonContinue() {
    auto data = GameData::missionsData();
    // The session must hold the new index before Restart, since the session object is what carries
    // the choice into the next run. Without missions data the count is 0 and mission 0 is chosen.
    if (SessionData* s = SessionData::Instance.get())
        s->currentMission = NextMission(s->currentMission, data ? static_cast<int>(data->missions.size()) : 0);
    MissionFlow::Restart();
}

void MissionPopup::ButtonRestart() { MissionFlow::Restart(); }

void MissionPopup::ButtonMenu() { MissionFlow::BackToMenu(); }

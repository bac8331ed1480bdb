#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class MissionGoal;

// The in-play mission popup: the start page with the rewards per star during the fly-over, the
// 3-2-1-go count-down, the slow-motion page, and the result page (won or lost, goal rows, medal
// and experience earned) with continue, restart and menu.
class MissionPopup : public engine::Behaviour {
    ENGINE_COMPONENT(MissionPopup, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> start, over, win, lose, slowMo, counter, inGame;  // pages
    std::vector<engine::Ref<engine::Text>> startRewards;       // reward per star, start page
    std::vector<engine::Ref<engine::SceneObject>> startXPs;    // "XP" beside each reward
    std::vector<engine::Ref<engine::Image>> startMedals;       // medal per star
    std::vector<engine::Ref<MissionGoal>> missionGoals;        // result rows
    engine::Ref<engine::Image> rewardIcon;                     // medal earned
    engine::Ref<engine::Text> rewardAmount;                    // experience earned
    engine::Ref<engine::SceneObject> xpIcon;
    engine::Ref<engine::Text> counterTxt;                      // count-down text
    engine::Ref<engine::TweenAnimation> counterTween;          // restarted at each count
    engine::Color goColor = engine::Color(0.35f, 1, 0.35f, 1);  // colour of "go"

    void OpenStart();
    // Pre-start of the mission, then the count-down.
    void ButtonStart();
    void StartCounter();
    // The count-down said go: the mission starts.
    void AfterCounter();
    void OpenInGame();
    void CloseInGame();
    void OpenSlowMo();
    void ButtonSkipSlowMo();
    void OpenOver();
    void OpenWin();
    void OpenLose();
    // The next mission not yet at 3 stars (after the last one, the first such from the start).
    void ButtonContinue();
    void ButtonRestart();
    void ButtonMenu();

    // The mission index Continue goes to from `current` with the stored stars of every mission.
    static int NextMission(int current, int missionCount);

private:
    engine::Routine CountDown();
    void Show(const engine::Ref<engine::SceneObject>& page, bool on);
    engine::RoutineHandle counter_;
};

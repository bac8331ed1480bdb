/*
 * Plays missions from a hand-written catalogue, from preview and count-down through a crash or
 * time-out to the stored stars and experience. The fixture writes the JSON; Play then builds a
 * popup and a manager, and the manager turns one catalogue entry into a mission with its goal
 * listeners. Go takes that mission past the count-down. Tests set mission fields or move scene
 * objects and let frames pass, 0.02 s of real time each, so 50 frames make a second. Stars come
 * from the average fill of the goals, and only stars not yet stored are paid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionCheckpoint.h"
#include "game/modes/MissionCheckpointsContainer.h"
#include "game/modes/MissionListener.h"
#include "game/modes/MissionPopup.h"
#include "game/modes/MissionTimerHUD.h"
#include "game/modes/MissionsManager.h"
#include "game/state/MissionGoal.h"
#include "ModesFixture.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Time;

// A mission catalogue of the test's own: goals are the time left and bricks of a wall; the
// course has a start trigger, a win trigger 100 m from the spawn and a checkpoint course.
class MissionRun : public ModesFixture {
protected:
    // The base set-up writes an empty Missions.json, so this catalogue must be written after it.
    // ResetStatics then follows the last write, as it does in the base. Game state and mode are in
    // place before a test calls Play, which adds only the mission index.
    void SetUp() override {
        ModesFixture::SetUp();
        Write("Goals/Time.json", R"({"name": "TimeGoal", "components": [{"type": "TimeListener"}]})");
        Write("Goals/Wall.json", R"({"name": "WallGoal", "components": [{"type": "WallListener"}]})");
        // The 7 is the goal's own target. It holds only on a course without a win trigger; on Run
        // the 100 m from spawn to win trigger replace it.
        Write("Goals/Distance.json", R"({"name": "DistanceGoal", "components": [{"type": "DistanceListener", "maxDistance": 7}]})");
        Write("Goals/Stars.json", R"({"name": "StarGoal", "components": [{"type": "CheckpointListener"}]})");
        // Tests count on these numbers: 60 is the target of the time goal, the ten bricks are that
        // of the wall goal, and the factor 0.3 stretches 3 s of game time to 10 s of real time.
        // The root is inactive, so finding a built mission active shows that the manager switched
        // it on. Brick looks up the same Wall/Bricks path as the container, so renaming a node
        // here means changing it there too.
        Write("Courses/Run.json", R"({"name": "Run", "active": false,
          "components": [{"type": "Mission", "playerSpawn": "Spawn", "time": 60, "slowMoFactor": 0.3}],
          "children": [
            {"name": "Spawn", "position": [0, 0, 0]},
            {"name": "Start", "position": [0, 0, 50], "components": [{"type": "MissionStartTrigger"}]},
            {"name": "Win", "position": [0, 0, 100], "components": [{"type": "MissionWinTrigger"}]},
            {"name": "Course", "components": [{"type": "MissionCheckpointsContainer", "checkpoints": ["Course/A", "Course/B"]}],
             "children": [{"name": "A", "components": [{"type": "MissionCheckpoint", "index": 0}]},
                          {"name": "B", "components": [{"type": "MissionCheckpoint", "index": 1}]}]},
            {"name": "Wall", "components": [{"type": "WallContainer", "wallContainer": "Wall/Bricks"}],
             "children": [{"name": "Bricks", "children": [
               {"name": "B0", "position": [0, 0, 0]}, {"name": "B1", "position": [1, 0, 0]}, {"name": "B2", "position": [2, 0, 0]},
               {"name": "B3", "position": [3, 0, 0]}, {"name": "B4", "position": [4, 0, 0]}, {"name": "B5", "position": [5, 0, 0]},
               {"name": "B6", "position": [6, 0, 0]}, {"name": "B7", "position": [7, 0, 0]}, {"name": "B8", "position": [8, 0, 0]},
               {"name": "B9", "position": [9, 0, 0]}]}]}
          ]})");
        Write("Courses/NoWin.json", R"({"name": "NoWin", "components": [{"type": "Mission", "playerSpawn": "Spawn"}],
          "children": [{"name": "Spawn"}]})");
        // Tests pick missions by position, so new entries belong at the end. Entry 0 is the full
        // course with time and wall goals, 1 has no template, 2 has a goal without a listener, and
        // 3 reuses the course with distance and star goals. The rewards of entry 0 give a
        // different sum for each star count: 100, 350 and 850.
        Write("Missions.json", R"({"rewardIcons": [], "missions": [
          {"missionTemplate": "Courses/Run", "rewards": [100, 250, 500],
           "targets": [{"listener": "Goals/Time", "wordID": "goal_time"}, {"listener": "Goals/Wall", "wordID": "goal_bricks"}]},
          {"missionTemplate": null, "rewards": [1, 2, 3], "targets": []},
          {"missionTemplate": "Courses/NoWin", "rewards": [5, 5, 5],
           "targets": [{"listener": null, "wordID": "goal_damage"}, {"listener": "Goals/Distance", "wordID": "goal_distance"}]},
          {"missionTemplate": "Courses/Run", "rewards": [1, 1, 1],
           "targets": [{"listener": "Goals/Distance", "wordID": "goal_distance"}, {"listener": "Goals/Stars", "wordID": "goal_stars"}]}
        ]})");
        ResetStatics();
        session->CurrentGameState = SessionData::GameStates::Playmode;
        session->CurrentMode = SessionData::Modes::Mission;
        car = MakeCar();
        timer = SceneObject::Create("Timer")->AddComponent<MissionTimerHUD>();
        timer->timer = timer->gameObject()->AddComponent<engine::Text>();
    }
    // The time scale is global, and the slow-motion tests can leave it at 0.3 or 0.95. Without the
    // reset the next test's frames would cover less game time than it counts on.
    void TearDown() override {
        Time::SetTimeScale(1);
        ModesFixture::TearDown();
    }
    // A popup with two result rows and every page.
    MissionPopup* MakePopup() {
        SceneObject* root = SceneObject::Create("MissionPopup");
        // Inactive while the fields are filled, so that the popup does not wake before its pages
        // and labels exist. MakePopup never switches it back on.
        root->SetActive(false);
        auto* p = root->AddComponent<MissionPopup>();
        for (const char* page : {"Start", "Over", "Win", "Lose", "SlowMo", "Counter", "InGame"}) {
            SceneObject* o = SceneObject::Create(page, root->transform());
            o->SetActive(false);
            // Copied into a string because == on two char pointers would compare addresses, not
            // text.
            const std::string n = page;
            if (n == "Start") p->start = o;
            if (n == "Over") p->over = o;
            if (n == "Win") p->win = o;
            if (n == "Lose") p->lose = o;
            if (n == "SlowMo") p->slowMo = o;
            if (n == "Counter") p->counter = o;
            if (n == "InGame") p->inGame = o;
        }
        // Two rows, as no catalogue entry has more than two goals. Row i belongs to the i-th
        // listener made, which differs from the i-th target once a goal is left out.
        for (int i = 0; i < 2; ++i) {
            SceneObject* row = SceneObject::Create("Row" + std::to_string(i), root->transform());
            auto* g = row->AddComponent<MissionGoal>();
            g->check = SceneObject::Create("Check", row->transform());
            g->desc = SceneObject::Create("Desc", row->transform())->AddComponent<engine::Text>();
            g->fill = SceneObject::Create("Fill", row->transform())->AddComponent<engine::Image>();
            g->progress = SceneObject::Create("Progress", row->transform())->AddComponent<engine::Text>();
            p->missionGoals.emplace_back(g);
        }
        p->rewardIcon = SceneObject::Create("Medal", root->transform())->AddComponent<engine::Image>();
        p->rewardAmount = SceneObject::Create("Xp", root->transform())->AddComponent<engine::Text>();
        p->xpIcon = SceneObject::Create("XpIcon", root->transform());
        p->counterTxt = p->counter->AddComponent<engine::Text>();
        for (int i = 0; i < 3; ++i) {
            p->startRewards.emplace_back(SceneObject::Create("Reward", p->start->transform())->AddComponent<engine::Text>());
            p->startXPs.emplace_back(SceneObject::Create("XP", p->start->transform()));
        }
        return p;
    }
    Mission* Play(int index) {
        // The index must be set and the popup must exist before the manager's first frame, in
        // which it builds the mission. The result is null for an entry without a template; popup
        // and manager are set even then, so a test can go on using them.
        session->currentMission = index;
        popup = MakePopup();
        manager = SceneObject::Create("MissionsManager")->AddComponent<MissionsManager>();
        Frames(1);
        return manager->currentMission.get();
    }
    // Count-down done: the run-up timer runs.
    void Go(Mission& m) {
        // The steps in their required order, with no frames between them, which skips the 3 s of
        // counting. A failed ASSERT leaves only this helper, and the calling test runs on.
        manager->PreviewMission();
        manager->PreStartMission();
        manager->StartMission();
        ASSERT_TRUE(m.isStarted);
    }
    SceneObject* Brick(Mission& m, int i) {
        return m.transform()->Find("Wall/Bricks/B" + std::to_string(i))->gameObject();
    }

    // Nothing here deletes these objects. The car and timer are set in SetUp; popup and manager
    // stay null until Play.
    vehicle::VehicleController* car = nullptr;
    MissionTimerHUD* timer = nullptr;
    MissionPopup* popup = nullptr;
    MissionsManager* manager = nullptr;
};

// The limits are 0.3, 0.6 and 0.9, and reaching a limit already earns its star: 0.29 gives none,
// 0.3 gives one. Fills are averaged first, so 1, 0.5 and 0 make 0.5 and one star, while 1, 1 and 0
// make 0.667 and two.
TEST(MissionRules, StarsFromTheAverageGoalFill) {
    struct Case { std::vector<float> fills; int stars; } cases[] = {
        {{1, 0.5f, 0}, 1}, {{1, 1, 0}, 2}, {{0.9f}, 3}, {{0.95f, 0.85f}, 3}, {{0.29f}, 0}, {{0.3f}, 1}, {{0.6f}, 2},
    };
    for (const Case& c : cases) {
        float sum = 0;
        for (float f : c.fills) sum += f;
        EXPECT_EQ(Mission::StarsFor(sum / static_cast<float>(c.fills.size())), c.stars) << c.fills.size() << " goals";
    }
    // The fill is value divided by target, held between 0 and 1: 45 of 60 is 0.75. A target of 0
    // and a NaN value both end as 0, because a single NaN would spoil the average of all goals.
    EXPECT_FLOAT_EQ(Mission::GoalFill(150, 100), 1) << "values above the target are clamped";
    EXPECT_FLOAT_EQ(Mission::GoalFill(-5, 100), 0);
    EXPECT_FLOAT_EQ(Mission::GoalFill(45, 60), 0.75f);
    EXPECT_FLOAT_EQ(Mission::GoalFill(3, 0), 0) << "a goal with target 0 counts as not reached, never NaN";
    EXPECT_FLOAT_EQ(Mission::GoalFill(NAN, 10), 0);
    // The fraction of a second is dropped, not rounded: 65.4 is one minute and 5 s, and 3599.9
    // stays at 59:59 instead of turning into 60:00.
    EXPECT_EQ(Mission::TimerText(65.4f), "01:05");
    EXPECT_EQ(Mission::TimerText(10.0f), "00:10");
    EXPECT_EQ(Mission::TimerText(-3), "00:00");
    EXPECT_EQ(Mission::TimerText(3599.9f), "59:59");
}

TEST_F(MissionRun, TheManagerBuildsTheMissionWithItsGoalsAndStoredStars) {
    // Stored before Play, because the mission picks up its old stars while it is being built.
    PrefsSaver::SetInt("Mission0_Stars", 2);
    Mission* m = Play(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->transform()->parent(), manager->transform());
    EXPECT_TRUE(m->gameObject()->activeSelf());
    ASSERT_EQ(m->listeners.size(), 2u);
    EXPECT_EQ(m->listeners[0]->transform()->parent(), m->transform());
    EXPECT_EQ(m->oldStars, 2);
    EXPECT_FALSE(m->playerSpawn->gameObject()->activeSelf()) << "the spawn marker is hidden";
    EXPECT_FLOAT_EQ(m->listeners[0]->GetTarget(), 60) << "time goal: the full timer";
    EXPECT_FLOAT_EQ(m->listeners[1]->GetTarget(), 10) << "wall goal: the brick count";
    auto* course = m->Checkpoints();
    ASSERT_NE(course, nullptr);
    EXPECT_FALSE(course->checkpoints[0]->gameObject()->activeSelf()) << "every gate hidden until the run starts";

    manager->PreviewMission();
    EXPECT_TRUE(popup->start->activeSelf());
    // Stars already stored read OK and lose their unit label. The third shows 500, the part of the
    // full 850 that is still to be earned.
    EXPECT_EQ(popup->startRewards[0]->text, "OK");
    EXPECT_EQ(popup->startRewards[1]->text, "OK");
    EXPECT_EQ(popup->startRewards[2]->text, "500");
    EXPECT_FALSE(popup->startXPs[1]->activeSelf());
    EXPECT_TRUE(popup->startXPs[2]->activeSelf());
    EXPECT_FLOAT_EQ(car->brakes.brakeOffThrottle, 1) << "the car is held at the start";
    // PreStartMission opens the first gate only; passing a gate opens the next one.
    manager->PreStartMission();
    EXPECT_TRUE(course->checkpoints[0]->gameObject()->activeSelf());
    EXPECT_FALSE(course->checkpoints[1]->gameObject()->activeSelf());
    course->checkpoints[0]->Action();
    EXPECT_TRUE(course->checkpoints[1]->gameObject()->activeSelf());
}

TEST_F(MissionRun, TheCountDownStartsTheTimerWhichShowsMinutesAndSecondsAndTurnsRed) {
    Mission* m = Play(0);
    manager->PreviewMission();
    // Only the button is pressed, so the count-down itself has to start the mission. 152 frames
    // are 3.04 s, just past the three counted seconds.
    popup->ButtonStart();
    EXPECT_EQ(popup->counterTxt->text, "3");
    EXPECT_TRUE(popup->counter->activeSelf());
    Frames(152);
    EXPECT_TRUE(m->isStarted);
    EXPECT_FLOAT_EQ(car->brakes.brakeOffThrottle, 0) << "released at go";
    EXPECT_EQ(popup->counterTxt->text, "go");
    Frames(50);
    EXPECT_FALSE(popup->gameObject()->activeSelf()) << "the popup goes 0.9 s after go";
    // The next frame takes off 0.02 s, so the HUD sees 65.40 and later 9.99. The second value
    // reads 00:09 and is already red.
    m->time = 65.42f;
    Frames(1);
    EXPECT_EQ(timer->timer->text, "01:05");
    EXPECT_EQ(timer->timer->color, engine::Color::white());
    m->time = 10.01f;
    Frames(1);
    EXPECT_EQ(timer->timer->text, "00:09");
    EXPECT_EQ(timer->timer->color, engine::Color(1, 0, 0, 1));
}

TEST_F(MissionRun, TimeRunningOutWithNoGoalMetLosesAndPaysNothing) {
    Mission* m = Play(0);
    Go(*m);
    // 30 frames are 0.6 s, enough to use up this half second. Time left is then 0 of 60 and the
    // wall 0 of 10, so the average is 0 and there is no star to win with.
    m->time = 0.5f;
    Frames(30);
    EXPECT_TRUE(m->isOver);
    EXPECT_FALSE(m->isWin);
    EXPECT_FALSE(car->enabled()) << "the car is switched off at the end";
    Frames(60);  // 1 s of real time at normal speed
    EXPECT_TRUE(popup->lose->activeSelf());
    EXPECT_FALSE(popup->win->activeSelf());
    EXPECT_FALSE(popup->rewardIcon->gameObject()->activeSelf());
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(PrefsSaver::GetInt("Mission0_Stars", -1), -1) << "nothing stored";
}

// The wall down (10 bricks moved 3 m, fill 1) and a third of the time left (1/3): two stars.
TEST_F(MissionRun, ACrashAfterTheStartTriggerEndsWhenTheCarRestsAndPaysTheNewStars) {
    Mission* m = Play(0);
    Go(*m);
    // TriggerMission stops the clock, so these 20 s still stand in the 20/60 row at the end.
    m->time = 20;
    m->TriggerMission();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
    EXPECT_TRUE(popup->slowMo->activeSelf());
    EXPECT_FALSE(car->input.enabled) << "the player lets go of the car";
    for (int i = 0; i < 10; ++i) Brick(*m, i)->transform()->Translate({0, 0, 3});
    // Nearly still: 3 s of real time, then 3 s of game time at 0.3 (10 s real) until the results.
    Frames(148);
    EXPECT_FALSE(m->isOver);
    // 148 frames are 2.96 s and 152 are 3.04 s, so the 3 s limit lies between the two checks.
    Frames(4);
    EXPECT_TRUE(m->isOver);
    EXPECT_TRUE(m->isWin);
    EXPECT_EQ(m->currentStars, 2);
    // 480 frames are 9.6 s of real time, but at 0.3 only 2.88 s of game time. The next 30 bring it
    // to 3.06 s.
    Frames(480);
    EXPECT_FALSE(popup->win->activeSelf()) << "results wait 3 s of game time";
    Frames(30);
    EXPECT_TRUE(popup->win->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(PrefsSaver::GetInt("Mission0_Stars", 0), 2);
    EXPECT_FLOAT_EQ(exp->expCurrent, 350) << "rewards of the first and second star";
    EXPECT_FLOAT_EQ(PrefsSaver::GetFloat(GameConstants::TotalExp, 0), 350);
    EXPECT_EQ(popup->rewardAmount->text, "350");
    EXPECT_TRUE(popup->missionGoals[1]->check->activeSelf()) << "the wall goal is ticked";
    EXPECT_EQ(popup->missionGoals[1]->progress->text, "10/10");
    EXPECT_EQ(popup->missionGoals[0]->progress->text, "20/60");
}

// Pausing and resuming write 0 and then 1 into the global time scale, which wipes out the slow
// motion. The mission has to put its own scale back within a frame of the resume, and after
// SkipSlowMo that scale is 0.95, no longer 0.3.
TEST_F(MissionRun, ResumingFromPauseKeepsTheSlowMotion) {
    Mission* m = Play(0);
    Go(*m);
    m->TriggerMission();
    Time::SetTimeScale(0);  // the pause screen
    Frames(3);
    Time::SetTimeScale(1);  // resumed
    Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
    m->SkipSlowMo();
    Time::SetTimeScale(0);
    Frames(2);
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.95f) << "the skipped speed returns";
}

// GiveReward pays the tiers above oldStars up to currentStars: 0 to 2 pays 100 + 250, 2 to 3 pays
// 500, and 3 to 1 pays nothing. The test sets oldStars by hand between the calls to act as a later
// play.
TEST_F(MissionRun, StarsArePaidOnceEach) {
    Mission* m = Play(0);
    m->isWin = true;
    m->currentStars = 2;
    m->GiveReward();
    EXPECT_FLOAT_EQ(exp->expCurrent, 350);
    m->oldStars = 2;
    m->currentStars = 3;
    m->GiveReward();
    EXPECT_FLOAT_EQ(exp->expCurrent, 850) << "a later 3-star play pays only the third reward";
    EXPECT_EQ(PrefsSaver::GetInt("Mission0_Stars", 0), 3);
    m->oldStars = 3;
    m->currentStars = 1;
    m->GiveReward();
    EXPECT_FLOAT_EQ(exp->expCurrent, 850);
    EXPECT_EQ(PrefsSaver::GetInt("Mission0_Stars", 0), 3) << "fewer stars store nothing";
    EXPECT_FALSE(popup->rewardAmount->gameObject()->activeSelf()) << "no experience: amount hidden";

    // Stars on a mission that was not won contradict each other: they are cleared and one error is
    // logged. The capture starts here so that earlier messages do not count.
    LogCapture log;
    m->isWin = false;
    m->currentStars = 2;
    m->GiveReward();
    EXPECT_EQ(m->currentStars, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// The start page promises, per star count, what finishing with it pays: the tiers add up
// (rewards 100, 250, 500).
TEST_F(MissionRun, TheStartPageShowsWhatEachStarCountPays) {
    Mission* m = Play(0);
    ASSERT_NE(m, nullptr);
    manager->PreviewMission();
    EXPECT_EQ(popup->startRewards[0]->text, "100");
    EXPECT_EQ(popup->startRewards[1]->text, "350");
    EXPECT_EQ(popup->startRewards[2]->text, "850");
    m->isWin = true;
    m->currentStars = 3;
    m->GiveReward();
    EXPECT_FLOAT_EQ(exp->expCurrent, 850) << "three stars pay what the page said";
    EXPECT_EQ(popup->rewardAmount->text, "850");
}

TEST_F(MissionRun, ALoseTriggerAfterAStarStillWins) {
    Mission* m = Play(0);
    Go(*m);
    // One star in hand is enough to turn LoseMission into a win. 55 frames are 1.1 s, past the 1 s
    // wait for the results at normal speed.
    m->SetStars(1);
    m->LoseMission();
    EXPECT_TRUE(m->isWin);
    Frames(55);
    EXPECT_TRUE(popup->win->activeSelf());
    EXPECT_GE(m->currentStars, 1);
}

TEST_F(MissionRun, MissingTemplatesAreLoggedAndLeftOut) {
    {
        LogCapture log;
        EXPECT_EQ(Play(1), nullptr) << "a mission without a template is not played";
        EXPECT_GE(log.Count(LogLevel::Error), 1);
    }
    LogCapture log;
    // The manager from the failed Play is used again. This second capture starts after the first
    // one's block has closed, so its single error is the goal without a listener.
    ASSERT_TRUE(manager->CreateMission(2));
    Mission* m = manager->currentMission.get();
    ASSERT_EQ(m->listeners.size(), 1u) << "the goal without a listener is left out";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    Frames(1);
    EXPECT_FLOAT_EQ(m->listeners[0]->GetTarget(), 7) << "no win trigger: the distance goal keeps its own target";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    m->RecountResult();
    // The first target was left out, so row 0 must show the word of the second one.
    EXPECT_EQ(popup->missionGoals[0]->desc->text, "Distance") << "rows follow the goals made";
}

TEST_F(MissionRun, AMissionWithoutGoalsEarnsNoStars) {
    Mission* m = Play(0);
    // The objects are destroyed through the list before it is cleared. With no goals the average
    // would be 0 divided by 0, and the result must still be 0 stars.
    for (auto& l : m->listeners) SceneObject::Destroy(l.get());
    m->listeners.clear();
    m->RecountResult();
    EXPECT_EQ(m->currentStars, 0);
}

TEST_F(MissionRun, GoalListenersMeasureTheScene) {
    Mission* m = Play(0);
    Go(*m);
    auto* timeGoal = m->listeners[0].get();
    auto* wallGoal = m->listeners[1].get();
    // Each brick moved 0.4 m counts 0.8, and ten of them make 8.
    for (int i = 0; i < 10; ++i) Brick(*m, i)->transform()->Translate({0.4f, 0, 0});
    m->time = 45;
    m->TriggerMission();  // the timer stops
    Frames(2);
    EXPECT_FLOAT_EQ(timeGoal->GetValue(), 45);
    EXPECT_NEAR(wallGoal->GetValue(), 8, 1e-4f) << "10 bricks moved 0.4 m: 8 of 10";
    for (int i = 0; i < 5; ++i) Brick(*m, i)->transform()->Translate({3, 0, 0});
    // Bricks 5 to 9 return to their places while 0 to 4 stand 3.4 m away. Five bricks alone reach
    // 10, so one brick can count for more than one point.
    for (int i = 5; i < 10; ++i) Brick(*m, i)->transform()->Translate({-0.4f, 0, 0});
    Frames(1);
    EXPECT_NEAR(wallGoal->GetValue(), 10, 1e-4f) << "5 bricks knocked 3 m away fill the goal";
}

TEST_F(MissionRun, TheDistanceGoalIsTheStraightLineFromTheSpawnToTheCar) {
    Mission* m = Play(3);
    auto* distance = m->listeners[0].get();
    auto* stars = m->listeners[1].get();
    Frames(1);
    EXPECT_FLOAT_EQ(distance->GetTarget(), 100) << "spawn to win trigger";
    // The way over this point is 60 + 116.6 = 176.6 m long, so a goal that summed up the path
    // would not read 100.
    car->transform()->SetPosition({60, 0, 0});
    Frames(1);
    car->transform()->SetPosition({0, 0, 100});
    Frames(1);
    EXPECT_NEAR(distance->GetValue(), 100, 1e-3f) << "the detour does not count";
    m->SetStars(1);
    Frames(1);
    EXPECT_FLOAT_EQ(stars->GetValue(), 1);
    // The star goal's target is the three stars, not the two gates of this course.
    EXPECT_FLOAT_EQ(stars->GetTarget(), 3);
}

/*
 * Checks the game's real content instead of content written by the test, so an edit to a
 * catalogue, course or screen can make it fail without any code change. Catalogue, courses and
 * canvases are loaded as templates and inspected through their root objects; no mission is built
 * and no frame runs. The tests follow references from the catalogue to courses, goals and sprites,
 * compare the courses with what their goals measure, and check the layout of the reward labels.
 * Missions are addressed by position: wall, jump, star hunt.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Sprite.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionCheckpoint.h"
#include "game/modes/MissionCheckpointsContainer.h"
#include "game/modes/MissionListener.h"
#include "game/modes/MissionStarTrigger.h"
#include "game/modes/MissionStartTrigger.h"
#include "game/modes/MissionWinTrigger.h"
#include "game/modes/MissionsManager.h"
#include "game/modes/WallContainer.h"
#include "game/state/GameData.h"
#include "game/state/StateFixture.h"
#include "game/ui/BeamCanvas.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

// The shipped mission catalogue, courses and screens, read from the game's own content.
class ShippedMissions : public StateFixture {};

TEST_F(ShippedMissions, EveryMissionHasACourseAndGoalListeners) {
    // Opened before the catalogue is asked for, so that errors logged while it is read count in
    // the final check.
    LogCapture log;
    auto data = GameData::missionsData();
    ASSERT_TRUE(data);
    // Exactly three, because the next test reads entries 0 to 2 by position; reordering the
    // catalogue means changing that test.
    ASSERT_EQ(data->missions.size(), 3u);
    ASSERT_EQ(data->rewardIcons.size(), 3u);
    for (const auto& icon : data->rewardIcons) EXPECT_TRUE(engine::Resources::TryLoad<engine::Sprite>(icon)) << icon;
    for (std::size_t i = 0; i < data->missions.size(); ++i) {
        const MissionInfo& m = data->missions[i];
        // Template and root are checked before the component is looked up, since a missing one
        // would be a null access. The ASSERT also stops the test at the first broken entry.
        ASSERT_TRUE(m.missionTemplate && m.missionTemplate->root()) << "mission " << i;
        const Mission* mission = m.missionTemplate->root()->GetComponent<Mission>();
        ASSERT_NE(mission, nullptr) << i;
        EXPECT_TRUE(mission->playerSpawn) << i;
        EXPECT_GE(mission->cameraPoses.size(), 1u) << i;
        // Offsets must match the camera poses in number, and at least one pose is needed.
        EXPECT_EQ(mission->cameraPoses.size(), mission->cameraOffsets.size()) << i;
        // One reward per star, from one to three.
        EXPECT_EQ(m.rewards.size(), 3u) << i;
        EXPECT_TRUE(engine::Resources::TryLoad<engine::Sprite>(m.missionIcon)) << m.missionIcon;
        ASSERT_EQ(m.targets.size(), 2u) << i;
        for (const auto& t : m.targets) {
            ASSERT_TRUE(t.listener && t.listener->root()) << t.wordID;
            EXPECT_NE(t.listener->root()->GetComponent<MissionListener>(), nullptr) << t.wordID;
        }
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ShippedMissions, TheCoursesCarryWhatTheirGoalsMeasure) {
    auto data = GameData::missionsData();
    ASSERT_TRUE(data && data->missions.size() == 3);
    // The wall: bricks that move, and a start line before it.
    const SceneObject* wall = data->missions[0].missionTemplate->root();
    const auto* bricks = wall->GetComponentInChildren<WallContainer>(true);
    ASSERT_TRUE(bricks && bricks->wallContainer);
    EXPECT_GE(bricks->wallContainer->children().size(), 8u);
    EXPECT_NE(wall->GetComponentInChildren<MissionStartTrigger>(true), nullptr);
    // The jump: the finish 150 m from the start, as the catalogue's distance goal says.
    const SceneObject* jump = data->missions[1].missionTemplate->root();
    const auto* finish = jump->GetComponentInChildren<MissionWinTrigger>(true);
    const auto* spawn = jump->GetComponent<Mission>()->playerSpawn.get();
    ASSERT_TRUE(finish && spawn);
    // In play the distance goal takes its target from the course, from spawn to win trigger. This
    // ties the number in the catalogue to that same distance, with 1 m of tolerance.
    EXPECT_NEAR(engine::Vector3::Distance(finish->transform()->position(), spawn->position()), data->missions[1].targets[0].target, 1);
    // The star hunt: three gates in order, each worth one more star, the last one the finish.
    const SceneObject* hunt = data->missions[2].missionTemplate->root();
    const auto* gates = hunt->GetComponentInChildren<MissionCheckpointsContainer>(true);
    ASSERT_TRUE(gates);
    ASSERT_EQ(gates->checkpoints.size(), 3u);
    // Gate 0 gives star 1, gate 1 star 2 and gate 2 star 3. The win trigger may sit on gate 2
    // alone, because on an earlier gate it would end the hunt before all stars can be collected.
    for (int i = 0; i < 3; ++i) {
        const SceneObject* gate = gates->checkpoints[static_cast<std::size_t>(i)]->gameObject();
        ASSERT_NE(gate->GetComponent<MissionStarTrigger>(), nullptr);
        EXPECT_EQ(gate->GetComponent<MissionStarTrigger>()->star, i + 1);
        EXPECT_EQ(gate->GetComponent<MissionWinTrigger>() != nullptr, i == 2);
    }
}

TEST_F(ShippedMissions, TheCanvasesReachTheMissionAndScoreScreens) {
    LogCapture log;
    auto play = engine::Resources::Load<engine::Template>("UI/PlaymodeCanvas");
    auto menu = engine::Resources::Load<engine::Template>("UI/MenuCanvas");
    ASSERT_TRUE(play && menu);
    // Both canvases carry the same component on their root but fill different fields: the playing
    // screen needs the mission and unlock popups, the menu needs the mission list.
    const BeamCanvas* hud = play->root()->GetComponent<BeamCanvas>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->missionPopup);
    EXPECT_TRUE(hud->popupUnlocked);
    EXPECT_NE(play->root()->GetComponentInChildren<MissionsManager>(true), nullptr);
    EXPECT_TRUE(menu->root()->GetComponent<BeamCanvas>()->popupMissions);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// The reward boxes of the mission list and the mission's start page: the widest shipped reward
// fits its amount label, and the unit label starts to the right of the amount with a gap.
TEST_F(ShippedMissions, RewardAmountsAndTheirUnitDoNotOverlap) {
    int widest = 0;
    for (const MissionInfo& m : GameData::missionsData()->missions)
        for (float r : m.rewards) widest = std::max(widest, static_cast<int>(r));
    // Without a positive reward the width check below would measure a plain 0 and prove nothing.
    ASSERT_GT(widest, 0);
    const struct {
        const char* screen;
        const char* box;
    } cases[] = {{"UI/Missions/MissionSelector", "Details/Reward"}, {"UI/Missions/MissionPopup", "Start/Box/start"}};
    for (const auto& c : cases) {
        auto screen = engine::Resources::Load<engine::Template>(c.screen);
        ASSERT_TRUE(screen) << c.screen;
        for (int i = 0; i < 3; ++i) {
            // The index completes the path: Details/Reward becomes Details/Reward0 to
            // Details/Reward2, one box per star.
            const std::string box = c.box + std::to_string(i);
            SCOPED_TRACE(std::string(c.screen) + " " + box);
            engine::Transform* amount = screen->root()->transform()->Find(box + "/Amount");
            engine::Transform* unit = screen->root()->transform()->Find(box + "/Xp");
            ASSERT_TRUE(amount && unit);
            auto* a = amount->gameObject()->GetComponent<engine::RectTransform>();
            auto* u = unit->gameObject()->GetComponent<engine::RectTransform>();
            auto* text = amount->gameObject()->GetComponent<engine::Text>();
            ASSERT_TRUE(a && u && text);
            // An edge is the anchored position shifted by the pivot's share of the width. With x
            // 10, pivot 0 and width 60 the amount ends at 70; a unit at x 80 with pivot 0.5 and
            // width 10 starts at 75, which leaves a gap of 5. Both positions must count from the
            // same anchor for the difference to mean anything.
            const float amountRight = a->anchoredPosition().x + (1 - a->pivot().x) * a->sizeDelta().x;
            const float unitLeft = u->anchoredPosition().x - u->pivot().x * u->sizeDelta().x;
            EXPECT_GE(unitLeft - amountRight, 3) << "amount ends at " << amountRight << ", unit starts at " << unitLeft;
            // The number is put into the real label, so its own font settings decide the width.
            text->text = std::to_string(widest);
            EXPECT_LE(text->preferredWidth(), a->sizeDelta().x);
        }
    }
}

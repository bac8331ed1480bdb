/*
 * Tests the mission list from stored data to screen: stars saved in the prefs and the session's
 * current mission decide which tile is selected, what its medal shows and what the reward lines
 * say. The fixture writes a small mission file and a tile template, and Open then builds the
 * selector around them. The last test covers the choice of the next mission, which needs no list
 * on screen.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/modes/MissionPopup.h"
#include "game/modes/MissionSelector.h"
#include "game/modes/MissionToSelect.h"
#include "ModesFixture.h"

using engine::SceneObject;

// Seven missions of three goals each; the tile template names its widgets.
class MissionList : public ModesFixture {
protected:
    void SetUp() override {
        ModesFixture::SetUp();
        std::string missions;
        // Every mission gets three rewards but two targets, which is why the third goal line has
        // to hide later on.
        for (int i = 0; i < 7; ++i)
            missions += std::string(i ? "," : "") + R"({"missionIcon": "Icons/M)" + std::to_string(i) +
                        R"(", "rewards": [10, 20, 30], "targets": [{"wordID": "goal_time", "target": 90, "unit": "unit_s"}, {"wordID": "goal_bricks", "target": 12}]})";
        Write("Missions.json", R"({"rewardIcons": [], "missions": [)" + missions + "]}");
        // The values of myName, portrait and rewardIcon are the names of the child objects below,
        // so the two must be kept the same.
        Write("Tile.json", R"({"name": "Tile", "components": [{"type": "RectTransform"},
            {"type": "MissionToSelect", "myName": "Name", "portrait": "Portrait", "rewardIcon": "Medal"}],
          "children": [{"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                       {"name": "Portrait", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                       {"name": "Medal", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})");
        ResetStatics();
    }
    // Builds the list while its root is inactive and switches it on only when every field is set,
    // so the selector never starts with half its references. Stars and the current mission must be
    // stored before this call to show up in the result.
    MissionSelector* Open() {
        SceneObject* root = SceneObject::Create("Missions");
        root->AddComponent<engine::RectTransform>();
        root->SetActive(false);
        auto* s = root->AddComponent<MissionSelector>();
        s->tileTemplate = engine::Resources::Load<engine::Template>("Tile");
        SceneObject* content = SceneObject::Create("Content", root->transform());
        s->missionContainer = content->AddComponent<engine::RectTransform>();
        s->selector = SceneObject::Create("Selector", root->transform())->AddComponent<engine::RectTransform>();
        s->selectorText = SceneObject::Create("SelectorText", root->transform())->AddComponent<engine::Text>();
        // One slot per star: a goal line, a reward text and an XP mark, matched by index.
        for (int i = 0; i < 3; ++i) {
            s->notes.emplace_back(SceneObject::Create("Note", root->transform())->AddComponent<engine::Text>());
            s->rewards.emplace_back(SceneObject::Create("Reward", root->transform())->AddComponent<engine::Text>());
            s->xpTexts.emplace_back(SceneObject::Create("XP", root->transform()));
        }
        root->SetActive(true);
        Frames(1);
        return s;
    }
};

TEST_F(MissionList, TilesInRowsOfThreeWithTheirBestMedal) {
    PrefsSaver::SetInt("Mission4_Stars", 2);
    session->currentMission = 4;
    MissionSelector* s = Open();
    ASSERT_EQ(s->missionsToSelect.size(), 7u);
    // 7 tiles at three to a row fill two rows and start a third.
    EXPECT_FLOAT_EQ(s->missionContainer->sizeDelta().y, 324) << "3 rows of 108";
    MissionToSelect* tile = s->missionsToSelect[4].get();
    // Missions are counted from 0 inside and from 1 on screen, so index 4 reads "Mission 5".
    EXPECT_EQ(tile->myName->text, "Mission 5");
    EXPECT_EQ(tile->stars, 2);
    EXPECT_EQ(tile->sceneName, "MapA") << "missions play on the first map";
    EXPECT_TRUE(tile->rewardIcon->gameObject()->activeSelf());
    EXPECT_FALSE(s->missionsToSelect[0]->rewardIcon->gameObject()->activeSelf());
    // Mission 4 is in the second row, which begins at index 3, so the scroll is 1 - 3/7, about
    // 0.57.
    EXPECT_FLOAT_EQ(MissionSelector::ScrollFor(4, 7), 1 - 3.0f / 7);

    EXPECT_EQ(s->selector->transform()->parent(), tile->transform()) << "the current mission is selected when shown";
    EXPECT_EQ(s->selectorText->text, "Mission 5");
    // Two stars are already earned, so their rewards read OK, and the third pays only its own tier
    // of 30. Without stars, further down, the same slot shows 10 + 20 + 30 = 60.
    EXPECT_EQ(s->rewards[0]->text, "OK");
    EXPECT_EQ(s->rewards[1]->text, "OK");
    EXPECT_EQ(s->rewards[2]->text, "30");
    EXPECT_FALSE(s->xpTexts[0]->activeSelf());
    EXPECT_TRUE(s->xpTexts[2]->activeSelf());
    EXPECT_EQ(s->notes[0]->text, "Time left: 90 s") << "a goal says its target and unit";
    EXPECT_EQ(s->notes[1]->text, "Bricks: 12");
    EXPECT_FALSE(s->notes[2]->gameObject()->activeSelf()) << "two goals: the third line hides";

    s->missionsToSelect[0]->SelectMe();
    EXPECT_EQ(s->rewards[0]->text, "10") << "no star yet: what each star count pays, the tiers added up";
    EXPECT_EQ(s->rewards[1]->text, "30");
    EXPECT_EQ(s->rewards[2]->text, "60");
    // Selecting a tile already writes mission and map to the session; ButtonDrive then sets the
    // mode and closes the list.
    s->missionsToSelect[1]->SelectMe();
    EXPECT_EQ(session->currentMission, 1);
    EXPECT_EQ(session->currentScene, "MapA");
    s->ButtonDrive();
    EXPECT_EQ(session->CurrentMode, SessionData::Modes::Mission);
    EXPECT_FALSE(s->gameObject()->activeSelf());
}

TEST_F(MissionList, ContinueAfterTheLastMissionGoesToTheFirstWithoutThreeStars) {
    PrefsSaver::SetInt("Mission0_Stars", 3);
    PrefsSaver::SetInt("Mission1_Stars", 3);
    PrefsSaver::SetInt("Mission2_Stars", 1);
    // Inside the list the next mission is simply the following one, even though mission 1 has its
    // three stars.
    EXPECT_EQ(MissionPopup::NextMission(0, 3), 1);
    // Mission 2 is the last of three, so the search starts over from 0, skips the two finished
    // missions and comes back to 2 itself.
    EXPECT_EQ(MissionPopup::NextMission(2, 3), 2);
    PrefsSaver::SetInt("Mission2_Stars", 3);
    // With nothing left to finish the pick is open, so only its range can be checked.
    const int any = MissionPopup::NextMission(2, 3);
    EXPECT_GE(any, 0);
    EXPECT_LT(any, 3) << "all at 3 stars: any mission";
}

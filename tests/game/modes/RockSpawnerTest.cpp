/*
 * Sets up a spawner with three drop places by hand, fires its trigger and counts the rocks under
 * each place over time, to show that rocks fall only after the trigger and disappear again after
 * their lifetime.
 */
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "game/modes/RockSpawner.h"
#include "game/modes/RockTrigger.h"
#include "ModesFixture.h"

using engine::SceneObject;

class Rocks : public ModesFixture {};

TEST_F(Rocks, AnActivatedFallDropsRocksAtEachPlaceAndRemovesThemAgain) {
    Write("Rock.json", R"({"name": "Rock"})");
    auto rock = engine::Resources::Load<engine::Template>("Rock");
    SceneObject* root = SceneObject::Create("Rocks");
    auto* spawner = root->AddComponent<RockSpawner>();
    spawner->rockTemplates = {rock};
    // As long as the 250 frames of the first count, so no rock has expired by then and the
    // children are all the rocks dropped.
    spawner->rockLifetime = 5;
    spawner->dust = SceneObject::Create("Dust", root->transform());
    for (int i = 0; i < 3; ++i) spawner->spawns.emplace_back(SceneObject::Create("Spawn", root->transform())->transform());
    auto* trigger = root->AddComponent<RockTrigger>();
    trigger->rockSpawner = spawner;
    Frames(150);
    EXPECT_FALSE(spawner->dust->activeSelf());
    for (const auto& s : spawner->spawns) EXPECT_EQ(s->childCount(), 0) << "nothing falls before the trigger";

    trigger->Action();
    EXPECT_TRUE(spawner->isActivated);
    Frames(250);  // 5 s: every place dropped two or three rocks
    int dropped = 0;
    for (const auto& s : spawner->spawns) {
        EXPECT_GE(s->childCount(), 2);
        dropped += s->childCount();
        const float scale = s->GetChild(0)->localScale().x;
        EXPECT_GE(scale, 0.8f);
        EXPECT_LE(scale, 1.0f);
    }
    // At two or three rocks in 5 s, a place would hold 24 to 36 after this minute if none were
    // removed.
    Frames(3000);  // a minute later: only the rocks of the last few seconds remain
    for (const auto& s : spawner->spawns) EXPECT_LE(s->childCount(), 4) << "rocks do not pile up without end";
    EXPECT_GE(dropped, 6);
}

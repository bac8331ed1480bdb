/*
 * Builds a small goal row from JSON, instantiates it twice and checks that the path strings on its
 * MissionGoal component become references to widgets inside the same copy. The template is parsed
 * once and shared, while each Instantiate call yields a separate tree, so references can be
 * compared across copies.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "engine/core/Transform.h"
#include "game/state/MissionGoal.h"
#include "support/EngineFixture.h"

using namespace engine;

class MissionGoalRow : public EngineFixture {};

TEST_F(MissionGoalRow, ARowFromContentReachesItsWidgetsInEveryCopy) {
    auto tmpl = Template::FromJson(nlohmann::json::parse(R"({
      "name": "GoalRow", "components": [{"type": "RectTransform"},
        {"type": "MissionGoal", "check": "Check", "desc": "Desc", "fill": "Bar/Fill", "progress": "Progress"}],
      "children": [
        {"name": "Check", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"name": "Desc", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "goal"}]},
        {"name": "Bar", "components": [{"type": "RectTransform"}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "fillAmount": 0.5}]}]},
        {"name": "Progress", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]
    })"), "row.json");
    ASSERT_TRUE(tmpl);
    SceneObject* a = SceneObject::Instantiate(*tmpl);
    SceneObject* b = SceneObject::Instantiate(*tmpl);
    auto* ga = a->GetComponent<MissionGoal>();
    auto* gb = b->GetComponent<MissionGoal>();
    // These checks are fatal because the lines below dereference the pointers.
    ASSERT_TRUE(ga && gb);
    ASSERT_TRUE(ga->check && ga->desc && ga->fill && ga->progress);
    // Paths start at the row's root, so a nested widget needs its parent spelled out: Fill sits
    // under Bar and is reached as Bar/Fill.
    EXPECT_EQ(ga->fill->gameObject(), a->transform()->Find("Bar/Fill")->gameObject());
    EXPECT_EQ(ga->desc->text, "goal");
    EXPECT_FLOAT_EQ(ga->fill->fillAmount, 0.5f);
    EXPECT_NE(ga->progress.get(), gb->progress.get()) << "each copy points at its own widgets";
    EXPECT_EQ(gb->check->transform()->parent(), b->transform());
}

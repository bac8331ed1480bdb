// Visible damage in the crash lab: the skinned body shows the dent where the nodes were pushed
// and nowhere else, and the report measures it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/SceneObject.h"
#include "game/lab/ScenarioRunner.h"
#include "game/lab/SkinDamageProbe.h"
#include "game/softbody/DynamicMesh.h"
#include "game/softbody/OrangeSphere.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Loads a shipped scenario by its bare name and runs it. The checks are EXPECT because gtest's
// ASSERT macros only work in functions returning void. The scene is left standing after the run,
// and the tests rely on that when they look up cars by name.
ScenarioRunner::Report RunScenario(const std::string& name) {
    ScenarioRunner::Scenario s;
    EXPECT_TRUE(ScenarioRunner::Load((Resources::ContentRoot() / "scenarios" / (name + ".json")).string(), s));
    ScenarioRunner::Report r;
    EXPECT_TRUE(ScenarioRunner::Run(s, r));
    return r;
}
} // namespace

class VisibleDamage : public EngineFixture {};

// Splits the body along z by where each vertex sat before the crash and compares the largest move
// in the front third with that in the rear third.
TEST_F(VisibleDamage, AWallHitAt15CrushesTheFrontThirdOfTheBodyAndLeavesTheRearThird) {
    const ScenarioRunner::Report r = RunScenario("wall_15");
    SceneObject* car = SceneObject::Find("car");
    ASSERT_NE(car, nullptr);
    auto* probe = car->GetComponent<SkinDamageProbe>();
    ASSERT_NE(probe, nullptr);
    const auto moves = probe->VertexMoves();
    ASSERT_GT(moves.size(), 1000u);
    // Start values beyond any vertex, so the first one replaces both. Forward is +z, so the front
    // is the largest z.
    float front = -1e9f, rear = 1e9f;
    for (const auto& v : moves) {
        front = std::max(front, v.undamaged.z);
        rear = std::min(rear, v.undamaged.z);
    }
    // The thirds come from undamaged positions. A front vertex pushed back past the line therefore
    // still counts as front.
    const float third = (front - rear) / 3;
    float frontMax = 0, rearMax = 0;
    for (const auto& v : moves) {
        if (v.undamaged.z > front - third) frontMax = std::max(frontMax, v.move);
        if (v.undamaged.z < rear + third) rearMax = std::max(rearMax, v.move);
    }
    RecordProperty("frontThirdMax", std::to_string(frontMax));
    RecordProperty("rearThirdMax", std::to_string(rearMax));
    // With the bound below, the dent has to lie between 0.2 m and 1 m: clearly visible, but not a
    // mesh flung apart.
    EXPECT_GE(frontMax, 0.2f) << "tens of centimetres at the front";
    EXPECT_LE(frontMax, 1.0f);
    EXPECT_LT(rearMax, 0.01f) << "the rear stays as it was";

    // The report: one skin point per bone, moved; the body vertex figure is the probe's.
    ASSERT_EQ(r.cars.size(), 1u);
    const ScenarioRunner::CarReport& c = r.cars.front();
    EXPECT_EQ(c.skinPoints, static_cast<int>(car->GetComponentsInChildren<OrangeSphere>(true).size()));
    EXPECT_GT(c.skinPoints, 50);
    EXPECT_GT(c.maxSkinPointMove, 0.2f);
    // The largest move might lie in the middle third, which frontMax leaves out, so the probe's
    // own maximum is taken in as well.
    EXPECT_FLOAT_EQ(c.maxBodyVertexMove, std::max(frontMax, probe->MaxVertexMove()));
    EXPECT_EQ(c.hullVertices, 0) << "one car: no hull";
    const nlohmann::json j = ScenarioRunner::ToJson(r);
    for (const char* key : {"skinPoints", "maxSkinPointMove", "maxBodyVertexMove", "hullVertices"})
        EXPECT_TRUE(j["cars"][0].contains(key)) << key;
}

// The counterpart of the single-car case, where the hull count is 0: with two cars in the scene,
// each one has a hull with one vertex per physics node.
TEST_F(VisibleDamage, WithTwoCarsEveryCarHasItsHullOnTheNodes) {
    const ScenarioRunner::Report r = RunScenario("bystander");
    ASSERT_EQ(r.cars.size(), 2u);
    for (const ScenarioRunner::CarReport& c : r.cars) {
        EXPECT_EQ(c.hullVertices, c.nodes) << c.name;
        // Works because the report carries the same name as the scene object.
        SceneObject* car = SceneObject::Find(c.name);
        ASSERT_NE(car, nullptr);
        const DynamicMesh* hull = car->GetComponentInChildren<DynamicMesh>();
        ASSERT_NE(hull, nullptr) << c.name;
        EXPECT_EQ(hull->gameObject()->layer, DynamicMesh::HullLayer());
    }
    // A parked car's skin stays exactly as built.
    for (const ScenarioRunner::CarReport& c : r.cars)
        if (c.name == "parked") {
            // Compared exactly, since nothing may have moved these points at all.
            EXPECT_EQ(c.maxSkinPointMove, 0);
            EXPECT_LT(c.maxBodyVertexMove, 1e-5f);  // rounding of the car-frame transform only
        }
}

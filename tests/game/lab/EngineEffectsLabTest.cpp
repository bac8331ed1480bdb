// The crash lab's engine and spark report: a 25 m/s wall hit smokes, then burns and wrecks the
// car; 15 m/s only smokes; a 5 m/s bump leaves the engine alone; a scrape along a wall throws
// scraping sparks; the report's effects block carries the times.
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "game/lab/ScenarioRunner.h"
#include "support/EngineFixture.h"

using namespace engine;

class EngineEffectsLab : public EngineFixture {
protected:
    ScenarioRunner::CarReport RunShipped(const std::string& name, float speed = 0) {
        engine.reset();
        engine = std::make_unique<Engine>();
        ScenarioRunner::Scenario s;
        EXPECT_TRUE(ScenarioRunner::Load((Resources::ContentRoot() / "scenarios" / (name + ".json")).string(), s));
        if (speed > 0) s.cars.front().velocity = {0, 0, speed};
        ScenarioRunner::Report r;
        EXPECT_TRUE(ScenarioRunner::Run(s, r));
        json = ScenarioRunner::ToJson(r);
        return r.cars.front();
    }
    nlohmann::json json;
};

TEST_F(EngineEffectsLab, AHardWallHitSmokesThenBurnsAndWrecksTheCar) {
    const EffectsReport hard = RunShipped("wall_25").effects;
    EXPECT_GT(hard.smokeAt, 0.25f);
    EXPECT_GT(hard.fireAt, hard.smokeAt) << "it smokes before it burns";
    EXPECT_EQ(hard.wreckedAt, hard.fireAt);
    EXPECT_FLOAT_EQ(hard.engineDamage, 1);
    EXPECT_TRUE(hard.smokeShown);
    EXPECT_TRUE(hard.flameShown);
    EXPECT_EQ(hard.contactSparkEmitters, 5);
    const auto& block = json["cars"][0]["effects"]["engine"];
    EXPECT_FLOAT_EQ(block["fireAt"].get<float>(), hard.fireAt);
    EXPECT_FLOAT_EQ(block["wreckedAt"].get<float>(), hard.wreckedAt);

    const EffectsReport middle = RunShipped("wall_25", 15).effects;
    EXPECT_GT(middle.smokeAt, 0);
    EXPECT_LT(middle.fireAt, 0) << "15 m/s only smokes";
    EXPECT_GT(middle.engineDamage, 0.02f) << "a smoking engine has lost some power";
    EXPECT_LT(middle.engineDamage, 1);

    const EffectsReport light = RunShipped("wall_25", 5).effects;
    EXPECT_LT(light.smokeAt, 0);
    EXPECT_LT(light.engineDamage, 0.01f) << "a 5 m/s bump leaves the engine as good as new";
}

TEST_F(EngineEffectsLab, AScrapeAlongAWallThrowsScrapingSparks) {
    const EffectsReport scrape = RunShipped("wall_scrape").effects;
    EXPECT_EQ(scrape.scratchSparkEmitters, 5);
    EXPECT_LT(scrape.fireAt, 0);
}

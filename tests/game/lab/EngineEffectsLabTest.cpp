// The crash lab's engine and spark report: a 25 m/s wall hit smokes, then burns and wrecks the
// car; 15 m/s only smokes; a 5 m/s bump leaves the engine alone; every catalogue car smokes in a
// 15 m/s wall hit or a 10 m/s head-on and burns at 30 m/s; a scrape along a wall throws scraping
// sparks; the report's effects block carries the times.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "game/lab/CarBuilder.h"
#include "game/lab/ScenarioRunner.h"
#include "support/EngineFixture.h"

using namespace engine;

class EngineEffectsLab : public EngineFixture {
protected:
    // Runs a shipped scenario after `adjust` has changed it, in a fresh engine.
    ScenarioRunner::Report Run(const std::string& name, const std::function<void(ScenarioRunner::Scenario&)>& adjust) {
        engine.reset();
        engine = std::make_unique<Engine>();
        ScenarioRunner::Scenario s;
        EXPECT_TRUE(ScenarioRunner::Load((Resources::ContentRoot() / "scenarios" / (name + ".json")).string(), s));
        adjust(s);
        ScenarioRunner::Report r;
        EXPECT_TRUE(ScenarioRunner::Run(s, r));
        json = ScenarioRunner::ToJson(r);
        return r;
    }
    ScenarioRunner::CarReport RunShipped(const std::string& name, float speed = 0) {
        return Run(name, [&](ScenarioRunner::Scenario& s) {
                   if (speed > 0) s.cars.front().velocity = {0, 0, speed};
               }).cars.front();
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

// The shipped crashes are laid out for the Hatch; every car takes its place with its nose where
// the Hatch's was (a longer car stands further back along its heading).
TEST_F(EngineEffectsLab, EveryCatalogueCarSmokesInAWallHitOrHeadOnAndBurnsAt30) {
    const struct {
        const char* scenario;
        bool burns;
    } cases[] = {{"wall_15", false}, {"head_on", false}, {"wall_30", true}};
    CarSpec hatch;
    ASSERT_TRUE(CarBuilder::Preset("Hatch", hatch));
    for (const std::string& name : CarBuilder::PresetNames()) {
        CarSpec spec;
        ASSERT_TRUE(CarBuilder::Preset(name, spec));
        for (const auto& c : cases) {
            SCOPED_TRACE(name + " " + c.scenario);
            const ScenarioRunner::Report r = Run(c.scenario, [&](ScenarioRunner::Scenario& s) {
                for (ScenarioRunner::Car& car : s.cars) {
                    car.templatePath = "CarTemplates/" + name;
                    const float yaw = car.yaw * Mathf::Deg2Rad;
                    const Vector3 heading{std::sin(yaw), 0, std::cos(yaw)};
                    car.position = car.position - heading * ((spec.length - hatch.length) / 2);
                    car.position.y += spec.groundToOrigin - hatch.groundToOrigin;
                }
            });
            ASSERT_FALSE(r.cars.empty());
            for (const ScenarioRunner::CarReport& car : r.cars) {
                EXPECT_GT(car.effects.smokeAt, 0) << car.name;
                EXPECT_EQ(car.effects.fireAt > 0, c.burns) << car.name << " caught fire at " << car.effects.fireAt << " s";
            }
        }
    }
}

TEST_F(EngineEffectsLab, AScrapeAlongAWallThrowsScrapingSparks) {
    const EffectsReport scrape = RunShipped("wall_scrape").effects;
    EXPECT_EQ(scrape.scratchSparkEmitters, 5);
    EXPECT_LT(scrape.fireAt, 0);
}

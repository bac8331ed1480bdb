// Driving the shipped cars headless through scenario inputs: the car builder's templates drive,
// change gear, brake, reverse and turn as their scripts say.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/lab/ScenarioRunner.h"
#include "support/EngineFixture.h"

using namespace engine;
using nlohmann::json;

namespace {
// One car on a flat ground with a script, run for `seconds`. Runs of one test share the scene,
// so each car starts in a lane of its own (x = 12 m × run), and positions are given in the lane.
int lane = 0;
ScenarioRunner::CarReport Drive(const std::string& templ, const json& car, float seconds) {
    const float x = 12.0f * static_cast<float>(lane++);
    json doc = {{"name", "t"},
                {"duration", seconds},
                {"boxes", json::array({{{"name", "ground"}, {"position", {0, -0.5, 0}}, {"size", {400, 1, 400}}}})},
                {"cars", json::array({car})}};
    doc["cars"][0]["template"] = "CarTemplates/" + templ;
    doc["cars"][0]["position"] = {x, 0.61, -150};
    ScenarioRunner::Scenario s;
    EXPECT_TRUE(ScenarioRunner::Parse(doc, "t.json", s));
    ScenarioRunner::Report r;
    EXPECT_TRUE(ScenarioRunner::Run(s, r));
    if (r.cars.empty()) return {};
    ScenarioRunner::CarReport c = r.cars.front();
    c.position.x -= x;
    return c;
}
} // namespace

class ScenarioDriving : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        lane = 0;
    }
};

TEST_F(ScenarioDriving, EveryCatalogueCarAcceleratesThroughTheGearsOnTheThrottle) {
    for (const char* name : {"Hatch", "Sedan", "Pickup", "Coupe"}) {
        const auto car = Drive(name, {{"inputs", json::array({{{"t", 0}, {"throttle", 1}}})}}, 6);
        EXPECT_GT(car.maxSpeed, 14.0f) << name;   // past 50 km/h in six seconds
        EXPECT_GE(car.gear, 2) << name;
        EXPECT_EQ(car.groundedWheels, 4) << name;
        EXPECT_FLOAT_EQ(car.maxDisplacement, 0) << name << " was not dented by driving";
        EXPECT_LT(std::fabs(car.position.x), 0.5f) << name << " ran straight";
    }
}

TEST_F(ScenarioDriving, BrakesReversesAndTurnsAsScripted) {
    // From 20 m/s on the brake, a manual box: stopped and held.
    const auto braked = Drive("Sedan", {{"speed", 20}, {"gearbox", "Manual"}, {"inputs", json::array({{{"t", 0}, {"brake", 1}}})}}, 5);
    EXPECT_LT(braked.speed, 0.05f);
    EXPECT_LT(braked.position.z, -150 + 35.0f);
    // Reverse asked for in gear: it goes backwards.
    const auto reversing = Drive("Hatch", {{"gearbox", "Manual"}, {"inputs", json::array({{{"t", 0}, {"gear", -1}, {"throttle", 0.6}}})}}, 3);
    EXPECT_EQ(reversing.gear, -1);
    EXPECT_LT(reversing.velocity.z, -2.0f);
    // Full right lock at town speed: it turns right.
    const auto turning = Drive("Hatch", {{"speed", 8}, {"inputs", json::array({{{"t", 0}, {"throttle", 0.3}, {"steer", 1}}})}}, 3);
    EXPECT_GT(turning.position.x, 3.0f);
    EXPECT_GT(turning.maxSpeed, 6.0f);
}

TEST_F(ScenarioDriving, TheShippedDriveScenarioEndsUnderWayAfterItsHandbrakeTurn) {
    ScenarioRunner::Scenario s;
    ASSERT_TRUE(ScenarioRunner::Load((Resources::ContentRoot() / "scenarios" / "drive.json").string(), s));
    ScenarioRunner::Report r;
    ASSERT_TRUE(ScenarioRunner::Run(s, r));
    const auto& car = r.cars.front();
    EXPECT_GT(car.maxSpeed, 15.0f);
    EXPECT_GT(car.speed, 2.0f);
    const float heading = std::atan2(car.velocity.x, car.velocity.z) * 57.29578f;
    EXPECT_GT(heading, 10.0f) << "the handbrake turn changed the heading";
    EXPECT_EQ(car.groundedWheels, 4);
}

TEST(ScenarioInputs, BadEntriesAreRefusedWithTheFieldNamed) {
    struct Case {
        json inputs;
        const char* message;
    } cases[] = {
        {json::array({{{"throttle", 1}}}), "cars[0].inputs[0].t: missing"},
        {json::array({{{"t", 0}, {"throttle", 2}}}), "cars[0].inputs[0].throttle: must be in [0, 1]"},
        {json::array({{{"t", 0}, {"steer", -1.5}}}), "cars[0].inputs[0].steer: must be in [-1, 1]"},
        {json::array({{{"t", 1}}, {{"t", 0.5}}}), "cars[0].inputs[1].t: entries must be in time order"},
        {json::array({{{"t", 0}, {"gear", 1.5}}}), "cars[0].inputs[0].gear: expected a whole number"},
        {json::array({{{"t", 0}, {"clutch", 1}}}), "cars[0].inputs[0].clutch: unknown field"},
    };
    for (const auto& c : cases) {
        json doc = {{"duration", 1}, {"cars", json::array({{{"template", "CarTemplates/Hatch"}, {"position", {0, 1, 0}}, {"inputs", c.inputs}}})}};
        LogCapture log;
        ScenarioRunner::Scenario s;
        EXPECT_FALSE(ScenarioRunner::Parse(doc, "bad.json", s)) << c.message;
        EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << c.message;
    }
    // A later entry keeps what an earlier one set and only changes what it gives.
    json doc = {{"duration", 1},
                {"cars", json::array({{{"template", "CarTemplates/Hatch"}, {"position", {0, 1, 0}}, {"gearbox", "Manual"},
                                       {"inputs", json::array({{{"t", 0}, {"throttle", 1}, {"steer", -0.5}}, {{"t", 2}, {"brake", 0.5}, {"gear", 2}}})}}})}};
    ScenarioRunner::Scenario s;
    ASSERT_TRUE(ScenarioRunner::Parse(doc, "good.json", s));
    EXPECT_TRUE(s.cars[0].manualGearbox);
    std::vector<ScenarioDriver::Input> script;
    ASSERT_TRUE(ScenarioRunner::ReadInputs(s.cars[0].inputs, "cars[0].inputs", "good.json", script));
    ASSERT_EQ(script.size(), 2u);
    const auto& second = script[1];
    EXPECT_FLOAT_EQ(second.throttle, 1);
    EXPECT_FLOAT_EQ(second.steer, -0.5f);
    EXPECT_FLOAT_EQ(second.brake, 0.5f);
    EXPECT_EQ(second.gear, 2);
    EXPECT_EQ(script[0].gear, ScenarioDriver::kNoGear);
}

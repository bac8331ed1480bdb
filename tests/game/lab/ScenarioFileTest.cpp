// Scenario files: what they say, and a clear message naming the field when they are wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/lab/ScenarioRunner.h"
#include "support/EngineFixture.h"

using namespace engine;
using nlohmann::json;

namespace {
// Base document for the parse tests, the bad cases and the command tests, so a value changed here
// shifts expectations in several of them. The 0.1 s duration over a 0.01 s step makes the 10
// physics steps that RunWritesTheReport counts. The second car has no name on purpose, and gives a
// velocity where the first gives yaw and speed, so both ways of setting motion are read.
const char* kGood = R"({"name": "t", "duration": 0.1, "fixedStep": 0.01, "gravity": [0, -5, 0],
    "boxes": [{"name": "ground", "position": [0, -0.5, 0], "size": [20, 1, 20], "rotation": [0, 10, 0]}],
    "cars": [{"name": "a", "template": "CarTemplates/Hatch", "position": [0, 0.61, 0], "yaw": 90, "speed": 10,
              "inputs": [{"t": 0, "throttle": 1}]},
             {"template": "CarTemplates/Sedan", "position": [5, 0.61, 0], "velocity": [0, 0, -3]}]})";

// Parses the text again on each call, so a test can change its copy without touching what the next
// one starts from.
json Good() { return json::parse(kGood); }
} // namespace

TEST(ScenarioFile, ReadsEveryField) {
    ScenarioRunner::Scenario s;
    ASSERT_TRUE(ScenarioRunner::Parse(Good(), "t.json", s));
    EXPECT_EQ(s.name, "t");
    EXPECT_FLOAT_EQ(s.fixedStep, 0.01f);
    EXPECT_FLOAT_EQ(s.duration, 0.1f);
    EXPECT_EQ(s.gravity, Vector3(0, -5, 0));
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].rotation, Vector3(0, 10, 0));
    ASSERT_EQ(s.cars.size(), 2u);
    // Yaw +90 turns forward into right: 10 m/s along +x.
    EXPECT_NEAR(s.cars[0].velocity.x, 10, 1e-4f);
    EXPECT_NEAR(s.cars[0].velocity.z, 0, 1e-4f);
    // The script stays as raw JSON in the scenario at this stage: one entry in the file, one
    // element here.
    EXPECT_EQ(s.cars[0].inputs.size(), 1u) << "driver inputs are kept for the vehicle";
    // The file leaves this car unnamed, so it gets "car" plus its index in the list, counted from
    // 0.
    EXPECT_EQ(s.cars[1].name, "car1");
    // A velocity from the file is taken as it stands, with no yaw applied to it.
    EXPECT_EQ(s.cars[1].velocity, Vector3(0, 0, -3));
    EXPECT_EQ(s.camera, "") << "pictures take the wide view unless the file names one";
    json close = Good();
    close["camera"] = "close";
    // The same Scenario object is parsed into a second time, so the camera read here replaces the
    // empty one checked above.
    ASSERT_TRUE(ScenarioRunner::Parse(close, "t.json", s));
    EXPECT_EQ(s.camera, "close");
}

// One way to spoil the good scenario and the error it must cause. In a merge patch a null removes
// the key, which is how the "missing" cases are made, and a list replaces the old list whole. A
// patch to "cars" or "boxes" therefore has to spell out complete entries, faulty only in the point
// under test.
struct BadCase {
    const char* change;  // JSON merge patch applied to the good scenario
    const char* message;
};

class BadScenario : public ::testing::TestWithParam<BadCase> {};

// Patches a fresh copy of the good scenario, then wants three things: Parse returns false, the
// error names the field, and the error also carries the file name given to Parse. The capture has
// to exist before Parse runs, or the messages would be gone by the time they are looked up.
TEST_P(BadScenario, IsRefusedWithTheFieldNamed) {
    json doc = Good();
    doc.merge_patch(json::parse(GetParam().change));
    LogCapture log;
    ScenarioRunner::Scenario s;
    EXPECT_FALSE(ScenarioRunner::Parse(doc, "bad.json", s));
    EXPECT_TRUE(log.Contains(GetParam().message, LogLevel::Error)) << GetParam().change;
    EXPECT_TRUE(log.Contains("scenario bad.json: ", LogLevel::Error));
}

// The large numbers each aim at a different check. A float ends near 3.4e38, so 1e39 and 1e308 fit
// the double that JSON holds but not the field. 1e9 does fit a float and must be stopped by the
// limit of 600 instead. The gear 4294967297 is 2^32 + 1, which would turn into a valid-looking 1
// if it were cut to 32 bits before the range check.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenario,
    ::testing::Values(BadCase{R"({"duration": null})", "duration: missing"},
                      BadCase{R"({"duration": -1})", "duration: must be above 0"},
                      BadCase{R"({"fixedStep": 0})", "fixedStep: must be 0.001 or more"},
                      // Hostile sizes: what a float cannot hold, and runs too long to be honest.
                      BadCase{R"({"duration": 1e39})", "duration: 1e+39 is out of range"},
                      BadCase{R"({"duration": 1e9})", "duration: must be at most 600"},
                      BadCase{R"({"fixedStep": 0.5})", "fixedStep: must be at most 0.1"},
                      BadCase{R"({"gravity": [0, 1e308, 0]})", "gravity: 1e+308 is out of range"},
                      BadCase{R"({"cars": [{"template": "T", "position": [0, 0, 0], "speed": 1e39}]})",
                              "cars[0].speed: 1e+39 is out of range"},
                      BadCase{R"({"cars": [{"template": "T", "position": [0, 0, 0],
                                            "inputs": [{"t": 0, "gear": 4294967297}]}]})",
                              "cars[0].inputs[0].gear: expected a whole number from -9 to 9"},
                      BadCase{R"({"gravity": [0, "down", 0]})", "gravity: expected [x, y, z] of numbers"},
                      BadCase{R"({"cars": null})", "cars: missing"},
                      BadCase{R"({"cars": {"a": 1}})", "cars: expected a list"},
                      BadCase{R"({"cars": [{"position": [0, 0, 0]}]})", "cars[0].template: missing"},
                      BadCase{R"({"cars": [{"template": "T", "position": [0, 0]}]})", "cars[0].position: expected [x, y, z]"},
                      BadCase{R"({"cars": [{"template": "T", "position": [0, 0, 0], "speed": "fast"}]})",
                              "cars[0].speed: expected a number"},
                      BadCase{R"({"cars": [{"template": "T", "position": [0, 0, 0], "speeed": 3}]})",
                              "cars[0].speeed: unknown field"},
                      BadCase{R"({"cars": [{"template": "T", "position": [0, 0, 0], "speed": 3, "velocity": [0, 0, 1]}]})",
                              "give either speed or velocity"},
                      BadCase{R"({"cars": [{"name": "x", "template": "T", "position": [0, 0, 0]},
                                           {"name": "x", "template": "T", "position": [0, 0, 0]}]})",
                              "cars[1].name: \"x\" names another car too"},
                      BadCase{R"({"boxes": [{"position": [0, 0, 0], "size": [1, 0, 1]}]})",
                              "boxes[0].size: every edge must be above 0"},
                      BadCase{R"({"boxes": [7]})", "boxes[0]: expected an object"},
                      BadCase{R"({"walls": []})", "walls: unknown field"},
                      BadCase{R"({"camera": "drone"})", "camera: expected one of wide, close, front, side, rear, above"}));

// Runs scenario files from disk with the engine up. Each test gets a folder of its own, named by
// process id and test name; the name is worked out when the fixture is constructed, at which point
// the running test is already known to gtest.
class ScenarioCommand : public EngineFixture {
protected:
    // One folder per test process: ctest runs the tests of this fixture side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("crumple_scenario_test_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        EngineFixture::SetUp();
        std::filesystem::create_directories(dir);
    }
    // Undoes SetUp in reverse: the folder goes first, then the base fixture takes its part down.
    void TearDown() override {
        std::filesystem::remove_all(dir);
        EngineFixture::TearDown();
    }
    // Puts a file in the test's folder and returns its path, ready to pass to RunFile. The stream
    // is a temporary that closes at the end of its statement, so the text is on disk before the
    // path is handed out.
    std::string Write(const std::string& name, const std::string& text) {
        const auto p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
};

// Three failures at three stages: no file, a file that is not JSON, and sound JSON naming an
// unknown car. One capture spans them all, which works because each stage is looked up by a
// different message.
TEST_F(ScenarioCommand, BadFilesAndMissingTemplatesExitNonZero) {
    LogCapture log;
    EXPECT_NE(ScenarioRunner::RunFile((dir / "none.json").string(), ""), 0);
    EXPECT_TRUE(log.Contains("cannot be read", LogLevel::Error));
    // The text stops right after the colon, so the parser runs out of input while it still expects
    // a value.
    EXPECT_NE(ScenarioRunner::RunFile(Write("broken.json", "{\"duration\": "), ""), 0);
    EXPECT_TRUE(log.Contains("not valid JSON", LogLevel::Error));
    json doc = Good();
    // Only the first car's template changes; everything else stays valid, so the failure can come
    // from nothing but the template.
    doc["cars"][0]["template"] = "CarTemplates/NoSuchCar";
    EXPECT_NE(ScenarioRunner::RunFile(Write("missing.json", doc.dump()), ""), 0);
    EXPECT_TRUE(log.Contains("template \"CarTemplates/NoSuchCar\" did not load", LogLevel::Error));
}

TEST_F(ScenarioCommand, RunWritesTheReport) {
    const std::string report = (dir / "out.json").string();
    // An ASSERT, because the lines below read the report file and would fail confusingly if the
    // run had not written it.
    ASSERT_EQ(ScenarioRunner::RunFile(Write("good.json", kGood), report), 0);
    std::ifstream in(report);
    const json r = json::parse(in);
    EXPECT_EQ(r["scenario"], "t");
    // 0.1 s in steps of 0.01 s is 10 steps.
    EXPECT_EQ(r["physicsSteps"], 10);
    EXPECT_NEAR(r["simulatedSeconds"].get<double>(), 0.1, 1e-6);
    EXPECT_TRUE(r["wallSeconds"].is_number());
    ASSERT_EQ(r["cars"].size(), 2u);
    for (const char* key : {"name", "template", "nodes", "beams", "beamsShrunk", "maxDisplacement", "meanDisplacement",
                            "solverSteps", "contactStarts", "position", "velocity", "nodeDamage"})
        EXPECT_TRUE(r["cars"][0].contains(key)) << key;
    EXPECT_GE(r["cars"][0]["nodes"].get<int>(), 15);
    EXPECT_EQ(r["cars"][1]["template"], "CarTemplates/Sedan");
}

// Four cars thrown together among boxes (a random crash scenario that once freed a body before a
// contact on a static box let go of it): the run and the engine's teardown touch no freed memory.
TEST_F(ScenarioCommand, APileUpTearsDownCleanly) {
    // The origins of car1 and car3 start only about 1.8 m apart, less than a car's length, next to
    // a tilted box, so bodies are in contact with each other and with static boxes during the
    // short run.
    const json doc = json::parse(R"({"name": "pileup", "duration": 0.57, "fixedStep": 0.02,
        "boxes": [{"name": "ground", "position": [0, -0.5, 0], "size": [200, 1, 200]},
                  {"name": "box0", "position": [-7.65, 1.14, 0.48], "rotation": [25.15, 143.55, -1.28], "size": [4.5, 1.45, 0.74]}],
        "cars": [{"name": "car0", "template": "CarTemplates/Sedan", "position": [-0.77, 1.15, 0.19], "speed": 3.3, "yaw": 206.82,
                  "inputs": [{"t": 0, "throttle": 0.79, "steer": 0.25}, {"t": 0.27, "throttle": 0.96, "steer": -0.57}]},
                 {"name": "car1", "template": "CarTemplates/Pickup", "position": [-5.58, 2.11, 1.87], "speed": 12.52, "yaw": 19.77},
                 {"name": "car2", "template": "CarTemplates/Sedan", "position": [3.49, 1.89, -2.4], "speed": 0.67, "yaw": 211.67,
                  "inputs": [{"t": 0, "throttle": 0.22, "steer": 0.37}, {"t": 0.25, "throttle": 0.21, "steer": -0.15}]},
                 {"name": "car3", "template": "CarTemplates/Hatch", "position": [-4.23, 2.03, 0.7], "speed": 26.83, "yaw": 216.36,
                  "inputs": [{"t": 0, "throttle": 0.92, "steer": 0.93}]}]})");
    ScenarioRunner::Scenario s;
    ASSERT_TRUE(ScenarioRunner::Parse(doc, "pileup.json", s));
    ScenarioRunner::Report report;
    ASSERT_TRUE(ScenarioRunner::Run(s, report));
    // 0.57 / 0.02 is 28.5, and the half step counts as a whole one: 29 steps, or 0.58 s simulated.
    EXPECT_EQ(report.physicsSteps, 29);
    EXPECT_EQ(report.cars.size(), 4u);
    // Takes the engine down here in the test body, so the teardown is part of what is tested. The
    // fixture's TearDown still runs afterwards and finds the engine already gone.
    engine.reset();
}

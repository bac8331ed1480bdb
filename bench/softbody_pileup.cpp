// A pile-up of 1, 5 and 10 soft-body cars driven into a wall one behind the other, stepped at
// 50 Hz on one thread: physics steps per wall second and the real-time factor. The same scene
// with every car as one plain rigid body (no nodes, no solver) shows what the soft body costs.
//   bench_softbody_pileup   (run pinned to one core: taskset -c 0 ...)
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/lab/ScenarioRunner.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr float kSeconds = 3;

// The Hatch's outer box as one plain 1200 kg body.
void AddPlainCar() {
    static bool added = false;
    if (added) return;
    added = true;
    const nlohmann::json plain = {
        {"name", "PlainHatch"},
        {"layer", "CarBody"},
        {"components", {{{"type", "Rigidbody"}, {"mass", 1200}, {"interpolation", "Interpolate"}}}},
        {"children", {{{"name", "Body"}, {"position", {0, 0.125f, 0}}, {"components", {{{"type", "BoxCollider"}, {"size", {1.7f, 1.45f, 3.9f}}}}}}}}};
    Resources::Add<Template>("Bench/PlainHatch", Template::FromJson(plain, "bench"));
}

// Cars in a column behind each other, the rear ones faster, the first 0.3 m from a wall.
ScenarioRunner::Scenario PileUp(int cars, const std::string& templatePath) {
    ScenarioRunner::Scenario s;
    s.name = "pileup";
    s.fixedStep = kStep;
    s.duration = kSeconds;
    s.boxes.push_back({"ground", {0, -0.5f, 0}, {400, 1, 400}, {}});
    s.boxes.push_back({"wall", {0, 1.5f, 2.75f}, {12, 3, 1}, {}});
    for (int i = 0; i < cars; ++i) {
        ScenarioRunner::Car c;
        c.name = "car" + std::to_string(i);
        c.templatePath = templatePath;
        c.position = {0, 0.61f, -5.0f * static_cast<float>(i)};
        c.velocity = {0, 0, 12.0f + 2.0f * static_cast<float>(i)};
        s.cars.push_back(c);
    }
    return s;
}

void Run(benchmark::State& state, const std::string& templatePath) {
    Log::SetEchoLevel(LogLevel::Warning);
    AddPlainCar();
    const ScenarioRunner::Scenario scenario = PileUp(static_cast<int>(state.range(0)), templatePath);
    std::int64_t steps = 0, solverSteps = 0;
    double wall = 0;
    for (auto _ : state) {
        Engine engine;
        ScenarioRunner::Report report;
        if (!ScenarioRunner::Run(scenario, report)) {
            state.SkipWithError("the scenario did not build");
            return;
        }
        state.SetIterationTime(report.wallSeconds);
        steps += report.physicsSteps;
        wall += report.wallSeconds;
        for (const auto& c : report.cars) solverSteps += c.solverSteps;
    }
    const double perSecond = wall > 0 ? static_cast<double>(steps) / wall : 0;
    state.counters["steps/s"] = perSecond;
    state.counters["realtime"] = perSecond * kStep;  // simulated seconds per wall second
    state.counters["solver/step"] = steps > 0 ? static_cast<double>(solverSteps) / static_cast<double>(steps) : 0;
}

void SoftBodyCars(benchmark::State& state) { Run(state, "CarTemplates/Hatch"); }
void PlainBodyCars(benchmark::State& state) { Run(state, "Bench/PlainHatch"); }

} // namespace

BENCHMARK(SoftBodyCars)->Arg(1)->Arg(5)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBodyCars)->Arg(1)->Arg(5)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

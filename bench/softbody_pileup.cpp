// Soft-body cars driven into a wall, stepped at 50 Hz on one thread, in three layouts: a column
// of 1, 5 and 10 cars one behind the other (they pile up), a row of 1, 5 and 10 side by side
// (each hits the wall on its own), and one car crashing while 9 stand parked beside it. Each
// layout is run twice in the same process: with the game's catalogue Hatch (its node network on
// the engine's joints and the beam solver) and with Bullet's own btSoftBody cars of 45 nodes
// (a 3 x 3 x 5 lattice of the Hatch's size and mass, 10 position iterations), so the ratio
// between the two is measured on this machine every run. "us/car-step" is wall time per
// physics step per car; "realtime" is simulated seconds per wall second. The same column with
// every car as one plain rigid body (no nodes, no solver) shows what the soft body costs.
//   taskset -c 2 build/bench/bench_softbody_pileup
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/lab/ScenarioRunner.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr float kSeconds = 3;
constexpr float kCarWidth = 1.7f, kCarHeight = 1.45f, kCarLength = 3.9f, kCarMass = 1200;
constexpr float kRideHeight = 0.61f;

enum class Layout { Column, Row, CrashParked };

// One car of a layout: where it starts and how fast it rolls toward the wall (+z).
struct Placement {
    Vector3 position;
    float speed = 0;
};

// The wall's front face is at z = 2.25; cars start with their front 0.3 m or more before it.
std::vector<Placement> Place(Layout layout, int cars) {
    std::vector<Placement> out;
    for (int i = 0; i < cars; ++i) {
        const float k = static_cast<float>(i);
        switch (layout) {
            case Layout::Column: out.push_back({{0, kRideHeight, -5.0f * k}, 12.0f + 2.0f * k}); break;
            case Layout::Row:
                out.push_back({{2.5f * (k - 0.5f * static_cast<float>(cars - 1)), kRideHeight, 0}, 12.0f});
                break;
            case Layout::CrashParked:
                // The first crashes; the others stand in a row well clear of it and of each other.
                if (i == 0) out.push_back({{0, kRideHeight, 0}, 12.0f});
                else out.push_back({{4.0f + 3.0f * (k - 1), kRideHeight, -8.0f}, 0});
                break;
        }
    }
    return out;
}

// The wall's width: wide enough for every car that drives into it.
float WallWidth(Layout layout, int cars) { return layout == Layout::Row ? 2.5f * static_cast<float>(cars) + 4 : 12; }

// The Hatch's outer box as one plain 1200 kg body.
void AddPlainCar() {
    static bool added = false;
    if (added) return;
    added = true;
    const nlohmann::json plain = {
        {"name", "PlainHatch"},
        {"layer", "CarBody"},
        {"components", {{{"type", "Rigidbody"}, {"mass", kCarMass}, {"interpolation", "Interpolate"}}}},
        {"children", {{{"name", "Body"}, {"position", {0, 0.125f, 0}}, {"components", {{{"type", "BoxCollider"}, {"size", {kCarWidth, kCarHeight, kCarLength}}}}}}}}};
    Resources::Add<Template>("Bench/PlainHatch", Template::FromJson(plain, "bench"));
}

// The layout's cars that move (parked: the ones that stand) on the ground before the wall.
ScenarioRunner::Scenario MakeScenario(Layout layout, int cars, const std::string& templatePath, bool parked = false) {
    ScenarioRunner::Scenario s;
    s.name = "pileup";
    s.fixedStep = kStep;
    s.duration = kSeconds;
    if (parked || layout != Layout::CrashParked) s.boxes.push_back({"ground", {0, -0.5f, 0}, {400, 1, 400}, {}});
    if (!parked) s.boxes.push_back({"wall", {0, 1.5f, 2.75f}, {WallWidth(layout, cars), 3, 1}, {}});
    int i = 0;
    for (const Placement& p : Place(layout, cars)) {
        if (layout == Layout::CrashParked && parked != (p.speed == 0)) continue;
        ScenarioRunner::Car c;
        c.name = "car" + std::to_string(i++);
        c.templatePath = templatePath;
        c.position = p.position;
        c.velocity = {0, 0, p.speed};
        c.plainBody = templatePath.rfind("CarTemplates/", 0) != 0;
        // Moving cars are driven on into the wall; parked ones have nobody at the controls.
        if (p.speed > 0 && templatePath.rfind("CarTemplates/", 0) == 0) c.inputs = nlohmann::json::array({{{"t", 0}, {"throttle", 0.5}}});
        s.cars.push_back(c);
    }
    return s;
}

// --- Bullet's own soft body on the same work ---

// A 45-node lattice car: every node tied to its neighbours (diagonals included), the outer
// faces triangulated so cars collide with each other as well as with the ground and the wall.
btSoftBody* LatticeCar(btSoftBodyWorldInfo& info, const Placement& p) {
    constexpr int nx = 3, ny = 3, nz = 5;
    std::vector<btVector3> pos;
    std::vector<btScalar> mass;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const btVector3 local(kCarWidth * (static_cast<float>(x) / (nx - 1) - 0.5f),
                                      kCarHeight * (static_cast<float>(y) / (ny - 1) - 0.5f) + 0.125f,
                                      kCarLength * (static_cast<float>(z) / (nz - 1) - 0.5f));
                pos.push_back(local + btVector3(p.position.x, p.position.y, p.position.z));
                mass.push_back(1);
            }
    auto* sb = new btSoftBody(&info, static_cast<int>(pos.size()), pos.data(), mass.data());
    auto index = [&](int x, int y, int z) { return x + nx * (y + ny * z); };
    btSoftBody::Material* mat = sb->appendMaterial();
    mat->m_kLST = 0.9f;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                for (int dz = 0; dz <= 1; ++dz)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (dz == 0 && (dy < 0 || (dy == 0 && dx <= 0))) continue;  // each pair once
                            const int X = x + dx, Y = y + dy, Z = z + dz;
                            if (X < 0 || X >= nx || Y < 0 || Y >= ny || Z >= nz) continue;
                            sb->appendLink(index(x, y, z), index(X, Y, Z), mat);
                        }
    auto quad = [&](int a, int b, int c, int d) {
        sb->appendFace(a, b, c, mat);
        sb->appendFace(a, c, d, mat);
    };
    for (int z = 0; z + 1 < nz; ++z)
        for (int i = 0; i + 1 < nx; ++i) {
            quad(index(i, 0, z), index(i + 1, 0, z), index(i + 1, 0, z + 1), index(i, 0, z + 1));
            quad(index(i, ny - 1, z), index(i, ny - 1, z + 1), index(i + 1, ny - 1, z + 1), index(i + 1, ny - 1, z));
        }
    for (int z = 0; z + 1 < nz; ++z)
        for (int j = 0; j + 1 < ny; ++j) {
            quad(index(0, j, z), index(0, j, z + 1), index(0, j + 1, z + 1), index(0, j + 1, z));
            quad(index(nx - 1, j, z), index(nx - 1, j + 1, z), index(nx - 1, j + 1, z + 1), index(nx - 1, j, z + 1));
        }
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
            quad(index(i, j, 0), index(i, j + 1, 0), index(i + 1, j + 1, 0), index(i + 1, j, 0));
            quad(index(i, j, nz - 1), index(i + 1, j, nz - 1), index(i + 1, j + 1, nz - 1), index(i, j + 1, nz - 1));
        }
    sb->m_cfg.piterations = 10;
    sb->m_cfg.kDF = 0.6f;
    sb->m_cfg.kCHR = 1;
    sb->setTotalMass(kCarMass);
    sb->setVelocity(btVector3(0, 0, p.speed));
    return sb;
}

// Wall seconds for kSeconds of the layout in Bullet's soft-body world.
double RunBulletSoftBody(Layout layout, int cars) {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    info.m_gravity = world.getGravity();
    info.m_sparsesdf.Initialize();

    btBoxShape groundShape(btVector3(200, 0.5f, 200));
    btBoxShape wallShape(btVector3(0.5f * WallWidth(layout, cars), 1.5f, 0.5f));
    btRigidBody ground(0, nullptr, &groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    btRigidBody wall(0, nullptr, &wallShape);
    wall.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.5f, 2.75f)));
    world.addRigidBody(&ground);
    world.addRigidBody(&wall);

    std::vector<std::unique_ptr<btSoftBody>> bodies;
    for (const Placement& p : Place(layout, cars)) {
        bodies.emplace_back(LatticeCar(info, p));
        world.addSoftBody(bodies.back().get());
    }
    const int steps = static_cast<int>(kSeconds / kStep + 0.5f);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) world.stepSimulation(kStep, 1, kStep);
    const auto end = std::chrono::steady_clock::now();
    for (auto& b : bodies) world.removeSoftBody(b.get());
    world.removeRigidBody(&wall);
    world.removeRigidBody(&ground);
    return std::chrono::duration<double>(end - start).count();
}

double MicrosPerCarStep(double wall, std::int64_t steps, int cars) {
    return steps > 0 ? wall * 1e6 / static_cast<double>(steps) / cars : 0;
}

// Seconds the parked cars of the crash-among-parked layout stand before the measured run, so
// they have settled (and may sleep) as cars parked in a level have.
constexpr float kParkedSettle = 4;

void Run(benchmark::State& state, Layout layout, const std::string& templatePath, bool compare) {
    Log::SetEchoLevel(LogLevel::Warning);
    AddPlainCar();
    const int cars = static_cast<int>(state.range(0));
    const ScenarioRunner::Scenario scenario = MakeScenario(layout, cars, templatePath);
    ScenarioRunner::Scenario parking = MakeScenario(layout, cars, templatePath, true);
    parking.duration = kParkedSettle;
    const ScenarioRunner::Scenario solo = MakeScenario(Layout::Column, 1, templatePath);
    std::int64_t steps = 0, solverSteps = 0, runs = 0, soloSteps = 0;
    double wall = 0, bulletWall = 0, soloWall = 0;
    for (auto _ : state) {
        ScenarioRunner::Report report;
        if (layout == Layout::CrashParked) {
            // The crashing car alone, for what one driving car costs in the same run.
            Engine soloEngine;
            if (!ScenarioRunner::Run(solo, report)) {
                state.SkipWithError("the scenario did not build");
                return;
            }
            soloWall += report.wallSeconds;
            soloSteps += report.physicsSteps;
        }
        Engine engine;
        if (layout == Layout::CrashParked && !ScenarioRunner::Run(parking, report)) {
            state.SkipWithError("the parked cars did not build");
            return;
        }
        if (!ScenarioRunner::Run(scenario, report)) {
            state.SkipWithError("the scenario did not build");
            return;
        }
        state.SetIterationTime(report.wallSeconds);
        steps += report.physicsSteps;
        wall += report.wallSeconds;
        for (const auto& c : report.cars) solverSteps += c.solverSteps;
        if (compare) bulletWall += RunBulletSoftBody(layout, cars);
        ++runs;
    }
    const double perSecond = wall > 0 ? static_cast<double>(steps) / wall : 0;
    const double ours = MicrosPerCarStep(wall, steps, cars);
    state.counters["us/car-step"] = ours;
    state.counters["realtime"] = perSecond * kStep;  // simulated seconds per wall second
    state.counters["solver/step"] = steps > 0 ? static_cast<double>(solverSteps) / static_cast<double>(steps) : 0;
    if (layout == Layout::CrashParked && soloSteps > 0 && cars > 1) {
        // One parked car's share of the step against the one driving car's.
        const double driving = soloWall / static_cast<double>(soloSteps);
        const double parked = (wall / static_cast<double>(steps) - driving) / (cars - 1);
        state.counters["parked/driving"] = driving > 0 ? parked / driving : 0;
    }
    if (compare && runs > 0) {
        const std::int64_t bulletSteps = runs * static_cast<std::int64_t>(kSeconds / kStep + 0.5f);
        const double theirs = MicrosPerCarStep(bulletWall, bulletSteps, cars);
        state.counters["bt us/car-step"] = theirs;
        state.counters["x bt"] = theirs > 0 ? ours / theirs : 0;
    }
}

void SoftBodyColumn(benchmark::State& state) { Run(state, Layout::Column, "CarTemplates/Hatch", true); }
void SoftBodyRow(benchmark::State& state) { Run(state, Layout::Row, "CarTemplates/Hatch", true); }
// One car crashing, the rest (Arg - 1) parked beside it after standing kParkedSettle seconds:
// what a parked car costs next to a driving one.
void SoftBodyCrashParked(benchmark::State& state) { Run(state, Layout::CrashParked, "CarTemplates/Hatch", true); }
void PlainBodyColumn(benchmark::State& state) { Run(state, Layout::Column, "Bench/PlainHatch", false); }

} // namespace

BENCHMARK(SoftBodyColumn)->Arg(1)->Arg(5)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SoftBodyRow)->Arg(1)->Arg(5)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SoftBodyCrashParked)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBodyColumn)->Arg(1)->Arg(5)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

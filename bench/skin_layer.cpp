// The skin layer's cost per car and frame, for 1 and 10 parked catalogue cars: node markers and
// skin points, bone followers, IK chains, CPU skinning of the body panels and the collision hull
// (switched on for every car here, so its cost shows for one car too). "Idle" is a resting car
// whose solver sleeps; "awake" keeps the solver running and pushes the five front bumper nodes
// back and forth by up to 15 cm, so every stage has work. The hull's time includes the physics
// rebuild of the car body its new shape causes. "moving" is an undamaged car driving along with a
// sleeping solver: only the panels' skinning (done in world space) has work. Bone followers' tail steps (run as routines by
// the engine loop) are not in the followers' time; each is one more blend like the first. Times are microseconds per car per frame
// on one thread (run pinned: taskset -c 0 build/bench/bench_skin_layer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/lab/ScenarioRunner.h"
#include "game/softbody/DynamicMesh.h"
#include "game/softbody/FollowTargetJointContainer.h"
#include "game/softbody/IKChainContainer.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/softbody/TheSolver.h"
#include "game/softbody/YellowSphere.h"

using namespace engine;

namespace {

struct CarParts {
    Transform* body = nullptr;
    TheSolver* solver = nullptr;
    std::vector<YellowSphere*> markers;
    std::vector<OrangeSphere*> points;
    FollowTargetJointContainer* followers = nullptr;
    IKChainContainer* chains = nullptr;
    std::vector<SkinnedMeshRenderer*> panels;
    DynamicMesh* hull = nullptr;
    std::vector<std::pair<Transform*, Vector3>> pushed;  // front nodes and their rest places
};

std::vector<CarParts> ParkCars(int count) {
    ScenarioRunner::Scenario s;
    s.name = "skin_bench";
    s.duration = 2.5f;  // the skin assembles, the solver sleeps, the skin settles
    s.boxes.push_back({"ground", {0, -0.5f, 0}, {400, 1, 400}, {}});
    for (int i = 0; i < count; ++i) {
        ScenarioRunner::Car c;
        c.name = "car" + std::to_string(i);
        c.templatePath = "CarTemplates/Hatch";
        c.position = {6.0f * static_cast<float>(i), 0.62f, 0};
        s.cars.push_back(c);
    }
    std::vector<CarParts> cars;
    ScenarioRunner::Report report;
    if (!ScenarioRunner::Run(s, report)) return cars;
    for (int i = 0; i < count; ++i) {
        SceneObject* car = SceneObject::Find("car" + std::to_string(i));
        if (!car) continue;
        if (DynamicMesh* hull = car->GetComponentInChildren<DynamicMesh>(true)) hull->gameObject()->SetActive(true);
    }
    Engine::Current().RunFrames(100, s.fixedStep);  // hulls start, then everything rests again
    for (int i = 0; i < count; ++i) {
        SceneObject* car = SceneObject::Find("car" + std::to_string(i));
        if (!car) continue;
        CarParts p;
        p.body = car->transform();
        p.solver = car->GetComponent<TheSolver>();
        p.markers = car->GetComponentsInChildren<YellowSphere>();
        p.points = car->GetComponentsInChildren<OrangeSphere>();
        p.followers = car->GetComponent<FollowTargetJointContainer>();
        p.chains = car->GetComponent<IKChainContainer>();
        p.panels = car->GetComponentsInChildren<SkinnedMeshRenderer>();
        p.hull = car->GetComponentInChildren<DynamicMesh>();
        for (PostProcessJpint* node : car->GetComponentsInChildren<PostProcessJpint>())
            if (node->name().rfind("FrontBumper", 0) == 0) p.pushed.emplace_back(node->transform(), node->transform()->localPosition());
        cars.push_back(std::move(p));
    }
    return cars;
}

void SkinLayer(benchmark::State& state) {
    Log::SetEchoLevel(LogLevel::Warning);
    const int count = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));  // 0 idle, 1 awake, 2 moving
    const bool awake = mode == 1;
    Engine engine;
    std::vector<CarParts> cars = ParkCars(count);
    if (static_cast<int>(cars.size()) != count) {
        state.SkipWithError("the cars did not build");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double ns[5] = {0, 0, 0, 0, 0};
    std::int64_t frames = 0, skins = 0, rebuilds = 0;
    for (const CarParts& c : cars) {
        for (SkinnedMeshRenderer* r : c.panels) skins -= r->skinCount();
        if (c.hull) rebuilds -= c.hull->rebuilds();
    }
    for (auto _ : state) {
        ++frames;
        if (awake) {
            const float push = 0.15f * std::sin(static_cast<float>(frames) * 0.3f);
            for (CarParts& c : cars) {
                c.solver->WakeMeUp();
                for (auto& [node, rest] : c.pushed) node->SetLocalPosition(rest + Vector3(0, 0, -std::fabs(push)));
            }
        }
        if (mode == 2) {
            // Up and down a 600 m road, at up to 15 m/s.
            const float along = 300 * std::sin(static_cast<float>(frames) * 0.001f);
            for (CarParts& c : cars) c.body->SetPosition({c.body->position().x, c.body->position().y, along});
        }
        auto t0 = Clock::now();
        for (CarParts& c : cars) {
            for (YellowSphere* y : c.markers) y->FixedUpdate();
            for (OrangeSphere* p : c.points) p->Update();
        }
        auto t1 = Clock::now();
        for (CarParts& c : cars)
            if (c.followers) c.followers->FixedUpdate();
        auto t2 = Clock::now();
        for (CarParts& c : cars)
            if (c.chains) c.chains->LateUpdate();
        auto t3 = Clock::now();
        for (CarParts& c : cars)
            for (SkinnedMeshRenderer* r : c.panels) benchmark::DoNotOptimize(r->SkinnedWorldVertices().data());
        auto t4 = Clock::now();
        bool rebuilt = false;
        for (CarParts& c : cars)
            if (c.hull) {
                const auto before = c.hull->rebuilds();
                c.hull->Update();
                rebuilt = rebuilt || c.hull->rebuilds() != before;
            }
        if (rebuilt) Physics::SyncTransforms();  // the bodies take their new hulls
        auto t5 = Clock::now();
        const Clock::time_point t[] = {t0, t1, t2, t3, t4, t5};
        for (int k = 0; k < 5; ++k) ns[k] += std::chrono::duration<double, std::nano>(t[k + 1] - t[k]).count();
    }
    for (const CarParts& c : cars) {
        for (SkinnedMeshRenderer* r : c.panels) skins += r->skinCount();
        if (c.hull) rebuilds += c.hull->rebuilds();
    }
    const double per = 1e-3 / static_cast<double>(frames * count);  // ns → µs per car per frame
    const char* names[] = {"points_us", "followers_us", "ik_us", "skinning_us", "hull_us"};
    double total = 0;
    for (int k = 0; k < 5; ++k) {
        state.counters[names[k]] = ns[k] * per;
        total += ns[k] * per;
    }
    state.counters["total_us"] = total;
    state.counters["skins/frame"] = static_cast<double>(skins) / static_cast<double>(frames * count);
    state.counters["hull_rebuilds/frame"] = static_cast<double>(rebuilds) / static_cast<double>(frames * count);
    state.counters["points"] = static_cast<double>(cars.front().points.size());
    state.SetLabel(mode == 0 ? "idle" : mode == 1 ? "awake" : "moving");
}

} // namespace

BENCHMARK(SkinLayer)->ArgsProduct({{1, 10}, {0, 1, 2}})->ArgNames({"cars", "mode"})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

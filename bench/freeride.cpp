// CPU cost of one frame of free ride on each shipped map: the player's car driving off its first
// spawn point with five parked catalogue cars in the scene (GridMap1's car park; on Highlands
// five cars parked beside the straight by the dam), the map's HUD, camera rig, lights and sky.
// "Null" runs every frame without graphics (game, physics, soft bodies, the render pass's culling
// and lists); "GL" draws through OpenGL on an off-screen 1280 × 720 window (Mesa's software
// renderer here, so its time includes drawing). Each iteration is one 1/60 s frame; the fixed
// physics step (0.02 s) runs in five frames of six. The second argument is the graphics quality
// (0 lowest .. 3, set as the settings screen does); "peakRssMB" is the process's peak resident
// memory so far (run one case alone, pinned to a core, for a phone budget:
// `taskset -c 2 build/bench/bench_freeride --benchmark_filter='FreeRideNull/map:0/quality:0$'`).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderModule.h"
#include "game/lab/FreeRide.h"
#include "game/state/GameData.h"
#include "game/vehicles/VehicleSpawner.h"
#include "packages/vehicle/VehicleController.h"

using namespace engine;

namespace {

const char* kMaps[] = {"GridMap1", "Highlands"};

// Five parked cars beside the straight west of the drop, standing on whatever is below.
void ParkBesideTheStraight() {
    for (int i = 0; i < 5; ++i) {
        const Vector3 above(-360.0f + 9 * i, 300, -318);
        RaycastHit hit;
        if (!Physics::Raycast(above, Vector3::down(), hit, 600)) continue;
        const int car = i % 4;
        auto tmpl = GameData::LoadCarTemplate(car);
        if (!tmpl) continue;
        SceneObject* parked = SceneObject::Instantiate(*tmpl, hit.point + Vector3(0, GameData::carInfos()[static_cast<std::size_t>(car)].spawnOffset, 0),
                                                       Quaternion::Euler(0, 90, 0));
        parked->SetActive(true);
        if (auto* c = parked->GetComponent<vehicle::VehicleController>()) c->SetEnabled(false);
    }
}

void FreeRideFrame(benchmark::State& state, bool gl) {
    Log::SetEchoLevel(LogLevel::Error);
    const std::string map = kMaps[state.range(0)];
    const int quality = static_cast<int>(state.range(1));
    const std::filesystem::path prefs = std::filesystem::temp_directory_path() / ("crumple-bench-freeride-" + std::to_string(::getpid()));
    std::filesystem::create_directories(prefs);
    PreferenceStore::SetDefaultPath(prefs / "prefs.sqlite");
    {
        Engine engine;
        std::unique_ptr<Window> window;
        RenderModule& render = engine.GetOrAddModule<RenderModule>();
        if (gl) {
            Window::Options o;
            o.width = 1280;
            o.height = 720;
            o.offscreen = true;
            window = Window::Open(o);
            if (!window || !render.UseGraphics(*window)) {
                state.SkipWithError("no off-screen OpenGL context");
                return;
            }
        }
        GameData::GraphicQuality(quality);
        if (!FreeRide::EnterPlay(map, 0, 0)) {
            state.SkipWithError("the map did not load");
            return;
        }
        engine.RunFrames(2, 1.0 / 60.0);
        if (map == "Highlands") ParkBesideTheStraight();
        engine.RunFrames(60, 1.0 / 60.0);  // cars settle on their wheels
        Input::InjectKey(KeyCode::W, true);
        for (auto _ : state) engine.Frame(1.0 / 60.0);
        Input::InjectKey(KeyCode::W, false);
        int cars = 0;
        for (auto* c : SceneObject::FindObjectsOfType<vehicle::VehicleController>()) cars += c ? 1 : 0;
        state.counters["cars"] = cars;
        if (VehicleSpawner* s = VehicleSpawner::Instance.get())
            if (SceneObject* car = s->GetCurrentCar())
                if (auto* c = car->GetComponent<vehicle::VehicleController>()) state.counters["kmh"] = c->Speed() * 3.6f;
        const RenderModule::Stats& st = render.stats();
        state.counters["visible"] = st.visibleRenderers;
        state.counters["drawCalls"] = st.drawCalls;
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        state.counters["peakRssMB"] = static_cast<double>(use.ru_maxrss) / 1024.0;
        render.UseNullBackend();
    }
    PreferenceStore::ResetDefaultPath();
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);
}

void FreeRideNull(benchmark::State& state) { FreeRideFrame(state, false); }
void FreeRideGL(benchmark::State& state) { FreeRideFrame(state, true); }

} // namespace

BENCHMARK(FreeRideNull)->ArgNames({"map", "quality"})->ArgsProduct({{0, 1}, {0, 2}})->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(FreeRideGL)->ArgNames({"map", "quality"})->ArgsProduct({{0, 1}, {0, 2}})->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

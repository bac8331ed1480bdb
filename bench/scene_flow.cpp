// Wall-clock cost of the game's start and of its scene changes, on the shipped content without a
// window (the null renderer: no GPU uploads): boot to the first frame of the main menu, and each
// scene load from the request to the end of the new scene's first frame (its Start calls: the
// spawner makes the car then). Each iteration starts from a cold asset cache, so file reads and
// parsing count. Run: build/bench/bench_scene_flow --benchmark_repetitions=7
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/state/GameData.h"
#include "game/state/GamemodeSelector.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "packages/services/AdsManager.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

bool MenuShown() {
    BeamCanvas* c = BeamCanvas::Instance.get();
    return c && c->popupMain && c->popupMain->activeInHierarchy() && engine::SceneManager::GetActiveScene().buildIndex() > 0;
}

// A fresh engine with an empty preference store and nothing cached.
struct Game {
    Game() {
        engine::Resources::ClearCache();
        GameData::Unload();
        services::AdsManager::Reset();
        dir = std::filesystem::temp_directory_path() / ("crumple-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::remove(dir / "prefs.sqlite");
        engine::PreferenceStore::SetDefaultPath(dir / "prefs.sqlite");
        eng = std::make_unique<engine::Engine>();
    }
    ~Game() {
        eng.reset();
        services::AdsManager::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Boots until the menu shows; false when it never did within 10 s of game time.
    bool Boot() {
        engine::SceneManager::LoadScene(0);
        eng->PerformSceneLoad();
        for (int i = 0; i < 600; ++i) {
            eng->Frame(kFrame);
            if (MenuShown()) return true;
        }
        return false;
    }
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> eng;
};

void BootToMenu(benchmark::State& state) {
    engine::AudioDevice::PreferNullOutput();
    for (auto _ : state) {
        Game g;
        const auto t0 = Clock::now();
        if (!g.Boot()) {
            state.SkipWithError("the menu never showed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}

// One scene change after boot: the map (or editor) in the given state.
void SceneLoad(benchmark::State& state, std::string scene, SessionData::GameStates target) {
    engine::AudioDevice::PreferNullOutput();
    for (auto _ : state) {
        Game g;
        if (!g.Boot()) {
            state.SkipWithError("the menu never showed");
            return;
        }
        engine::Resources::ClearCache();
        SessionData& s = *SessionData::Instance.get();
        const auto t0 = Clock::now();
        s.CurrentGameState = target;
        s.currentScene = scene;
        engine::SceneManager::LoadScene(scene);
        g.eng->Frame(kFrame);  // the load at the end of this frame
        g.eng->Frame(kFrame);  // the new scene's first frame
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (engine::SceneManager::GetActiveScene().name() != scene) {
            state.SkipWithError("the scene did not load");
            return;
        }
    }
}

using States = SessionData::GameStates;
BENCHMARK(BootToMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(SceneLoad, GridMap1_menu, std::string("GridMap1"), States::Menu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(SceneLoad, GridMap1_play, std::string("GridMap1"), States::Playmode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(SceneLoad, Highlands_menu, std::string("Highlands"), States::Menu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(SceneLoad, Highlands_play, std::string("Highlands"), States::Playmode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(SceneLoad, Editor, std::string("LE_ExampleEditor"), States::Playmode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();

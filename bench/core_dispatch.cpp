// Per-frame dispatch cost of the engine loop for 10,000 behaviours, next to a plain loop of
// virtual calls over the same objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

using namespace engine;

namespace {
class Spinner : public Behaviour {
    ENGINE_COMPONENT(Spinner, Behaviour)
public:
    float angle = 0;
    void Update() override { angle += 0.5f; }
};
} // namespace

ENGINE_REGISTER(Spinner) {}

static void EngineFrame(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) SceneObject::Create("s")->AddComponent<Spinner>();
    engine.RunFrames(3, 0.02);
    for (auto _ : state) engine.Frame(0.0);  // no physics step: dispatch only
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(EngineFrame)->Arg(10000);

static void PlainVirtualLoop(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<Component*> all;
    for (int i = 0; i < n; ++i) all.push_back(SceneObject::Create("s")->AddComponent<Spinner>());
    for (auto _ : state) {
        for (Component* c : all) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(PlainVirtualLoop)->Arg(10000);

BENCHMARK_MAIN();

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Ref.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class Scene;
class SceneObject;

// Owns the loop, the scenes, the clocks, the routines and the modules. One engine runs at a time;
// tests make one per fixture and drive it frame by frame with fixed frame times.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // Runs one frame that took the given real seconds (clamped to [0, maximumDeltaTime]).
    void Frame(double realDeltaSeconds);
    // Runs n frames of the given real seconds each.
    void RunFrames(int n, double realDeltaSeconds);

    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return routines_; }
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }

    // Scene loads happen at the end of the frame; the last request of a frame wins.
    void RequestSceneLoad(const std::string& name, int buildIndex);
    bool sceneLoadPending() const { return sceneLoadPending_; }
    // Loads the requested scene now (the loop does it at the end of the frame).
    void PerformSceneLoad();

    // The module of type T (or derived from it), or nullptr. Answers are cached per type until
    // a module is added or an engine made or torn down.
    template <typename T> T* GetModule() const {
        static ModuleCacheEntry cache;
        if (cache.epoch != moduleEpoch_) {
            cache.module = FindModule<T>();
            cache.epoch = moduleEpoch_;
        }
        return static_cast<T*>(cache.module);
    }
    template <typename T> T& GetOrAddModule() {
        if (T* t = GetModule<T>()) return *t;
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        AddModule(std::move(owned));
        return ref;
    }
    // A module added while modules' hooks run joins once that round of hooks is over.
    void AddModule(std::unique_ptr<EngineModule> module);

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Destruction, deferred to the end of the frame (or by game seconds).
    void Destroy(Object* target, double delaySeconds);
    void DestroyImmediate(Object* target);
    // Runs the deferred destruction now (the loop does it at the end of each frame).
    void ProcessDestroyQueue();

    // Counters for tests and benchmarks.
    std::int64_t physicsSteps() const { return physicsSteps_; }
    int enabledComponentCount() const;

    // Component bookkeeping, called by SceneObject and Behaviour.
    void OnComponentEnabled(Component* c);
    void OnComponentDisabled(Component* c);
    void OnComponentPauseChanged(Component* c);

private:
    void RunStarts();
    void Compact();
    void DestroyObjectNow(SceneObject* o);
    void DestroyComponentNow(Component* c);
    void CollectDueDelayed();

    enum List { kFixed = 0, kUpdate = 1, kLate = 2 };
    void Dispatch(List k);
    template <List k> void DispatchList();

    TimeState time_;
    RoutineScheduler routines_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<std::unique_ptr<EngineModule>> pendingModules_;
    template <typename T> EngineModule* FindModule() const {
        for (const auto& m : modules_)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        for (const auto& m : pendingModules_)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }
    struct ModuleCacheEntry {
        std::uint64_t epoch = 0;
        EngineModule* module = nullptr;
    };
    // Moves whenever any engine's module lists change; never 0, so a fresh cache entry is stale.
    static inline std::uint64_t moduleEpoch_ = 1;
    int moduleLoopDepth_ = 0;
    template <typename F> void ForEachModule(F&& hook);
    void MergePendingModules();

    // Update lists in enable order. A paused component keeps its entry, marked in the pointer's
    // lowest bit, so the loops pass it without touching it and it resumes in its old place.
    static bool IsPausedEntry(const Component* c) { return (reinterpret_cast<std::uintptr_t>(c) & 1u) != 0; }
    static Component* PausedEntry(Component* c) {
        return reinterpret_cast<Component*>(reinterpret_cast<std::uintptr_t>(c) | 1u);
    }
    static Component* EntryTarget(Component* e) {
        return reinterpret_cast<Component*>(reinterpret_cast<std::uintptr_t>(e) & ~std::uintptr_t{1});
    }
    std::vector<Component*> lists_[3];
    std::vector<Component*> pendingStart_;
    bool listsDirty_ = false;

    std::vector<Ref<Object>> destroyQueue_;
    struct Delayed {
        Ref<Object> target;
        double due;
    };
    std::vector<Delayed> delayed_;

    bool sceneLoadPending_ = false;
    std::string pendingSceneName_;
    int pendingSceneIndex_ = -1;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
    std::int64_t physicsSteps_ = 0;
};

} // namespace engine

/*
 * Resolves scene names and build positions, hands load requests to the engine, and fills the scene
 * when the engine calls Populate. All of it shares one State: the build order, the code builders
 * and the file callbacks. The build order is read lazily through those callbacks, so SetSceneFiles
 * has to come before the first lookup unless SetBuildOrder supplies the names.
 */
#include "engine/core/SceneManager.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
struct State {
    bool orderLoaded = false;
    std::vector<std::string> order;
    std::map<std::string, std::function<void(Scene&)>> builders;
    SceneManager::SceneFiles files;
};
State& S() {
    // Built on first use, so calls from other files' static initialisers find it ready.
    static State s;
    return s;
}
} // namespace

const std::vector<std::string>& SceneManager::buildOrder() {
    State& s = S();
    if (!s.orderLoaded) {
        // Set before reading, so a failed or malformed read is not retried on each call; the order
        // then stays empty until SetBuildOrder or ReloadBuildOrder.
        s.orderLoaded = true;
        nlohmann::json doc;
        if (s.files.readBuildOrder && s.files.readBuildOrder(doc)) {
            if (doc.is_object() && doc.contains("scenes") && doc["scenes"].is_array()) {
                for (const auto& n : doc["scenes"]) {
                    if (n.is_string()) s.order.push_back(n.get<std::string>());
                    else Log::Error("scenes/build.json: field \"scenes\" holds a non-string entry; skipped");
                }
            } else {
                Log::Error("scenes/build.json: field \"scenes\" must be a list of scene names");
            }
        }
    }
    return s.order;
}

void SceneManager::SetBuildOrder(std::vector<std::string> names) {
    // Without this the next buildOrder() would read the file and append its names to these.
    S().orderLoaded = true;
    S().order = std::move(names);
}

void SceneManager::ReloadBuildOrder() {
    S().orderLoaded = false;
    // buildOrder() appends, so old names would otherwise stay in front of the new ones.
    S().order.clear();
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(buildOrder().size()); }

std::string SceneManager::GetSceneNameByBuildIndex(int index) {
    const auto& order = buildOrder();
    if (index < 0 || index >= static_cast<int>(order.size())) return "";
    return order[index];
}

// A name listed twice gives its first position: in {A, B, A}, A is 0.
int SceneManager::GetBuildIndexByName(const std::string& name) {
    const auto& order = buildOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::LoadScene(const std::string& name) {
    const int index = GetBuildIndexByName(name);
    const auto& files = S().files;
    // Any one source is enough: a build position, a builder or a file. A scene outside the build
    // order is still requested, with index -1.
    if (index < 0 && !S().builders.count(name) && !(files.exists && files.exists(name))) {
        Log::Error("LoadScene: no scene named \"", name, "\"");
        return;
    }
    Engine::Current().RequestSceneLoad(name, index);
}

void SceneManager::LoadScene(int buildIndex) {
    const std::string name = GetSceneNameByBuildIndex(buildIndex);
    if (name.empty()) {
        Log::Error("LoadScene: no scene at build position ", buildIndex);
        return;
    }
    Engine::Current().RequestSceneLoad(name, buildIndex);
}

Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }

void SceneManager::RegisterSceneBuilder(const std::string& name, std::function<void(Scene&)> builder) {
    S().builders[name] = std::move(builder);
}

void SceneManager::ClearSceneBuilders() { S().builders.clear(); }

void SceneManager::Populate(Scene& scene) {
    // The builder is looked up first, so the file callback is not used for a name that has one.
    auto it = S().builders.find(scene.name());
    if (it != S().builders.end()) {
        it->second(scene);
        return;
    }
    if (S().files.load) S().files.load(scene.name(), scene);
    else Log::Error("LoadScene: no scene files can be read for \"", scene.name(), "\"");
}

void SceneManager::SetSceneFiles(SceneFiles files) { S().files = std::move(files); }

} // namespace engine

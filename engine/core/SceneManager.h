#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class Scene;

// Scene loading by name or build position. Scenes are content files "scenes/<name>.json" listed
// in "scenes/build.json"; code may also provide a scene by name (tools, tests, generated maps).
class SceneManager {
public:
    // Loads at the end of this frame; an unknown name logs an error and loads nothing.
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static Scene& GetActiveScene();

    // The build order (read from content on first use, or set by code).
    static const std::vector<std::string>& buildOrder();
    static void SetBuildOrder(std::vector<std::string> names);
    // Forgets the build order so it is read from content again (content folder changes, tests).
    static void ReloadBuildOrder();
    static int sceneCountInBuildSettings();
    // Name at a build position, or "" when out of range.
    static std::string GetSceneNameByBuildIndex(int index);
    // Build position of a name, or -1.
    static int GetBuildIndexByName(const std::string& name);

    // A scene made by code instead of a content file; replaces a file of the same name.
    static void RegisterSceneBuilder(const std::string& name, std::function<void(Scene&)> builder);
    static void ClearSceneBuilders();

    // Raised after a scene has loaded and its objects woke.
    static inline Event<Scene&> sceneLoaded;

    // Fills a fresh scene from its builder or content file (called by the engine's load step).
    static void Populate(Scene& scene);

    // How scene files are read; the assets layer, above this one, provides it.
    struct SceneFiles {
        std::function<bool(nlohmann::json& doc)> readBuildOrder;  // "scenes/build.json"; false (logged) when unreadable
        std::function<bool(const std::string& name)> exists;      // "scenes/<name>.json" is there
        std::function<void(const std::string& name, Scene& scene)> load;
    };
    static void SetSceneFiles(SceneFiles files);
};

} // namespace engine

#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class LoadContext;
class Scene;
class SceneObject;

// Object trees to and from JSON. An object is
//   {"name": "Car", "id": "car", "tag": "Player", "layer": "CarBody", "active": true,
//    "position": [x, y, z], "rotation": [x, y, z, w] or Euler degrees [x, y, z], "scale": [x, y, z],
//    "components": [{"type": "Rigidbody", "mass": 1200}, ...], "children": [...]}
// (a component class with a field named "type" is named under "component": {"component": "Image", "type": 1}),
// or {"template": "CarTemplates/Hatch", ...} for a copy of a stored template with the given
// name, placement, active flag and extra components and children.
// Bad content never stops a load: the problem is logged with the file and the place, the rest loads.
class ObjectSerializer {
public:
    // A detached, not yet awake tree; references inside `node` are resolved against the tree.
    static std::unique_ptr<SceneObject> LoadTree(const nlohmann::json& node, LoadContext& ctx);
    // Fills a scene from content "<path>.json" ({"objects": [...]}); false when the file is unusable.
    static bool LoadSceneFile(const std::string& path, Scene& scene);
    static bool LoadSceneJson(const nlohmann::json& doc, const std::string& file, Scene& scene);
    // The tree as JSON; every object gets an id so references survive the round trip.
    static nlohmann::json SaveTree(const SceneObject& root);

private:
    static std::unique_ptr<SceneObject> LoadNode(const nlohmann::json& node, LoadContext& ctx, const std::string& path);
};

} // namespace engine

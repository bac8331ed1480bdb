#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

class SceneObject;

// A stored object tree (content "<path>.json" with an object at its top) that can be copied
// into a scene with SceneObject::Instantiate. Its own objects never wake or update.
class Template : public Asset {
public:
    Template();
    ~Template() override;

    // The stored tree's root (read it, copy it; don't keep pointers into it past the template).
    SceneObject* root() const { return root_.get(); }

    // Builds a template from an object description; errors name the file and load the rest.
    static std::shared_ptr<Template> FromJson(const nlohmann::json& object, const std::string& file);
    // Stores a copy of a live tree (for tools that build objects in code).
    static std::shared_ptr<Template> FromObject(const SceneObject& original);

private:
    std::unique_ptr<SceneObject> root_;
};

} // namespace engine

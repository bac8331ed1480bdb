/*
 * Holds a scene's root objects in an owning list and moves them in and out, keeping each root's
 * scene pointer in step.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_) out.push_back(r.get());
    return out;
}

Scene* Scene::Active() { return &Engine::Current().activeScene(); }

void Scene::AddRoot(std::unique_ptr<SceneObject> root) {
    root->scene_ = this;
    // Must be null before TreeChanged, which climbs parent_ and would move a former parent's
    // subtree count too.
    root->parent_ = nullptr;
    SceneObject* added = root.get();
    roots_.push_back(std::move(root));
    SceneObject::TreeChanged(added);
}

std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == root; });
    // Not a root of this scene: null means nothing moved.
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    owned->scene_ = nullptr;
    SceneObject::TreeChanged(owned.get());
    return owned;
}

} // namespace engine

#pragma once
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Object;
class SceneObject;

// State of one load from JSON: where we are (for messages) and references still to resolve.
class LoadContext {
public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    // Object path and field being read, for messages ("Car/Body" ".mass").
    std::string where;

    // Logs an error naming the file and the place; loading goes on with a safe value.
    void Error(const std::string& field, const std::string& message);
    int errorCount() const { return errors_; }

    // References are resolved once the whole tree exists.
    void Defer(std::function<void(LoadContext&)> fixup) { fixups_.push_back(std::move(fixup)); }
    void RunFixups();

    // Ids and paths of the objects of the tree being loaded.
    void RegisterObject(const std::string& id, SceneObject* o) { ids_[id] = o; }
    void SetRoot(SceneObject* root) { root_ = root; }
    // For scene files: paths start with a root object's name ("Session/Camera").
    void AddSceneRoot(SceneObject* root) { sceneRoots_.push_back(root); }
    // Resolves "id" or a path from the root ("Body/Wheel"); nullptr when nothing matches.
    SceneObject* Resolve(const std::string& idOrPath) const;

private:
    std::string file_;
    int errors_ = 0;
    std::vector<std::function<void(LoadContext&)>> fixups_;
    std::map<std::string, SceneObject*> ids_;
    SceneObject* root_ = nullptr;
    std::vector<SceneObject*> sceneRoots_;
};

// State of one save to JSON: the ids given to the objects of the tree.
class SaveContext {
public:
    void Assign(const Object* o, int id) { ids_[o] = id; }
    // Id of an object of the saved tree, or -1 when it lies outside.
    int IdOf(const Object* o) const {
        auto it = ids_.find(o);
        return it == ids_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<const Object*, int> ids_;
};

// Original → copy of every object and component of a copied tree.
class CopyContext {
public:
    void Map(const Object* original, Object* copy) { map_[original] = copy; }
    // The copy of an object of the tree, or nullptr for objects outside it.
    Object* CopyOf(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

} // namespace engine

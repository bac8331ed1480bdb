#pragma once
#include <memory>
#include <vector>

namespace engine {

class SceneObject;
class CopyContext;

// Copies object trees through the components' registered fields.
class ObjectCloner {
public:
    // A detached, not yet awake copy of the tree; references into the tree point at the copies,
    // references outside it stay as they are.
    static std::unique_ptr<SceneObject> Clone(const SceneObject& original);

private:
    struct Pair;
    static std::unique_ptr<SceneObject> CloneShape(const SceneObject& o, CopyContext& ctx, std::vector<Pair>& pairs);
};

} // namespace engine

#pragma once
#include <memory>
#include <vector>

struct CarSpec;
namespace engine {
class Mesh;
class SceneObject;
}

// Gives a built car the parts that come off or break in a crash. Every panel of the skinned body
// gets bones of its own (so it keeps its shape when it hangs or falls), a carrying bone that
// follows the node nearest its weak spot, a sway joint on the car body and a loose collider; the
// head lamp lenses become lamp units of their own; doors open; windows watch their nodes; lamps
// glow and break on their lenses; wheels watch their nodes. Run by the car builder on the
// finished, switched-off car tree before the skin layer; new and changed meshes go to `meshes`.
class CarPartsRig {
public:
    static void Apply(const CarSpec& spec, engine::SceneObject& car, std::vector<std::shared_ptr<engine::Mesh>>& meshes);
};

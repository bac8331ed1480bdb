#pragma once
#include <vector>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

// The skin layer of a built car: the skin assembly on the car body (the node container is the
// skin points' frame), IK chains laid over the bones of every skinned body so the assembly gives
// each bone exactly one skin point and follower, and a collision hull on the nodes, switched off
// until a scene with several cars switches it on (EnableHulls).
class CarSkin {
public:
    // Adds the layer to a car under construction (switched off, nodes and bodies in place).
    static void Add(engine::SceneObject& car, engine::Transform& nodeContainer);
    // Switches on the collision hull of every car when there are two or more (a single car keeps
    // its hull as its template has it).
    static void EnableHulls(const std::vector<engine::SceneObject*>& cars);
};

#pragma once

namespace engine {
class SceneObject;
}

// A part that comes off a car switches its own collider on where it sits: often inside the body
// it hit (the other car's nodes in a head-on). Bodies it starts inside would be shoved apart with
// great force, so the part leaves them alone; it still lands on the ground and on what it meets later.
class LooseCollider {
public:
    // Switches `col` on and has its colliders ignore every moving collider within reach of them.
    static void Activate(engine::SceneObject& col);
};

#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// One hit of a ray or sphere cast.
struct RaycastHit {
    Vector3 point{};   // world point of impact (on the surface hit)
    Vector3 normal{};  // world surface normal at the point, facing the caster
    float distance = 0;  // metres along the cast direction from its origin
    int triangleIndex = -1;  // triangle of a mesh collider, else -1
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;
    // The body's transform when the collider has a body, else the collider's.
    Transform* transform() const;
};

} // namespace engine

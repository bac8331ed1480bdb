#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;

// One point of a contact, as seen from thisCollider's side.
struct ContactPoint {
    Vector3 point{};   // world position, midway between the two surfaces
    Vector3 normal{};  // world unit normal pointing from otherCollider toward thisCollider
    float separation = 0;  // metres; negative while the shapes overlap
    float impulse = 0;     // N·s the solver applied along the normal at this point this step
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

} // namespace engine

#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// The record passed to OnCollisionEnter/Stay/Exit: one pair of touching colliders, seen from
// one side ("this"). Exit records carry no contact points.
struct Collision {
    Ref<Collider> collider;       // the other collider
    Ref<Rigidbody> rigidbody;     // the other collider's body, empty when static
    Ref<SceneObject> gameObject;  // the other collider's object
    Ref<Collider> thisCollider;
    Ref<Rigidbody> thisRigidbody;
    std::vector<ContactPoint> contacts;
    // Sum of the contact impulses the solver applied to this side in the step (N·s, world).
    Vector3 impulse{};
    // Velocity of the other side relative to this side at the contact (m/s, world).
    Vector3 relativeVelocity{};

    int contactCount() const { return static_cast<int>(contacts.size()); }
    // The i-th contact point (0 <= i < contactCount()).
    const ContactPoint& GetContact(int i) const;
    // The other body's transform when it has a body, else the other collider's.
    Transform* transform() const;
};

} // namespace engine

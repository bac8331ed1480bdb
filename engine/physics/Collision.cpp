/*
 * Gives checked access to a collision's contact points and finds the transform that stands for the
 * other side.
 */
#include "engine/physics/Collision.h"

#include <cassert>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

const ContactPoint& Collision::GetContact(int i) const {
    assert(i >= 0 && i < contactCount());
    return contacts[static_cast<std::size_t>(i)];
}

Transform* Collision::transform() const {
    // Both references can come back null, for instance for a static collider's body, so each is
    // tested before use.
    if (Rigidbody* rb = rigidbody.get()) return rb->transform();
    if (Collider* c = collider.get()) return c->transform();
    return nullptr;
}

} // namespace engine

/*
 * Resolves a hit's body and transform from its collider on each call, so both give null once the
 * collider reference yields null.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    if (Collider* c = collider.get()) return c->transform();
    return nullptr;
}

} // namespace engine

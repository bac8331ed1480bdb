#include "game/vehicle_parts/LooseCollider.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace {
// Kept between calls (parts come off in the middle of a crash): no allocation once grown. Nothing
// below fills them again before they are read (ignoring a pair runs no game code).
std::vector<engine::Collider*> g_own;
std::vector<engine::Collider*> g_near;
} // namespace

void LooseCollider::Activate(engine::SceneObject& col) {
    col.SetActive(true);
    std::vector<engine::Collider*>& own = g_own;
    col.GetComponentsInChildren(own);
    for (engine::Collider* c : own) {
        const engine::Bounds b = c->bounds();
        engine::Physics::OverlapSphereNonAlloc(b.center, b.extents.magnitude(), g_near);
        for (engine::Collider* other : g_near) {
            if (other == c || !other->attachedRigidbody() || other->attachedRigidbody() == c->attachedRigidbody()) continue;
            engine::Physics::IgnoreCollision(c, other);
        }
    }
}

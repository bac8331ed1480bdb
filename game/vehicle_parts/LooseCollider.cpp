#include "game/vehicle_parts/LooseCollider.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

void LooseCollider::Activate(engine::SceneObject& col) {
    col.SetActive(true);
    const std::vector<engine::Collider*> own = col.GetComponentsInChildren<engine::Collider>();
    for (engine::Collider* c : own) {
        const engine::Bounds b = c->bounds();
        for (engine::Collider* other : engine::Physics::OverlapSphere(b.center, b.extents.magnitude())) {
            if (other == c || !other->attachedRigidbody() || other->attachedRigidbody() == c->attachedRigidbody()) continue;
            engine::Physics::IgnoreCollision(c, other);
        }
    }
}

#include "game/vehicle_parts/CarCustomizer.h"

#include <vector>

#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

ENGINE_REGISTER(CarCustomizer) {
    t.Field("ignoreColor", &CarCustomizer::ignoreColor);
    t.Field("respawnDelta", &CarCustomizer::respawnDelta);
    t.Field("bodyIndex", &CarCustomizer::bodyIndex);
}

void CarCustomizer::Awake() {
    const std::vector<engine::Collider*> colliders = gameObject()->GetComponentsInChildren<engine::Collider>(true);
    for (std::size_t i = 0; i < colliders.size(); ++i)
        for (std::size_t j = i + 1; j < colliders.size(); ++j) engine::Physics::IgnoreCollision(colliders[i], colliders[j]);
}

#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

// The holder of a map's spawn points, on the map's spawn-point template.
class SpawnPoints : public engine::Behaviour {
    ENGINE_COMPONENT(SpawnPoints, engine::Behaviour)
public:
    std::vector<engine::Ref<engine::Transform>> spawnPoints;  // placements, set in the template
};

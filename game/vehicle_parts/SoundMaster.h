#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class PhysicMaterial;
}

namespace BumpAndScrape {

// Shared settings of a group of crash sound components: a volume on all of them and the lists of
// soft and hard surfaces their material filters read.
class SoundMaster : public engine::Behaviour {
    ENGINE_COMPONENT(SoundMaster, engine::Behaviour)
public:
    float Volume = 1;  // 0..1, times every member's volume
    std::vector<std::shared_ptr<engine::PhysicMaterial>> SoftMaterials;
    std::vector<std::shared_ptr<engine::PhysicMaterial>> HardMaterials;
};

} // namespace BumpAndScrape

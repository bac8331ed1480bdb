#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class YellowSphere;

// The car's list of node markers, read by all of its skin points.
class NewSystem : public engine::Behaviour {
    ENGINE_COMPONENT(NewSystem, engine::Behaviour)
public:
    std::vector<engine::Ref<YellowSphere>> yellowSpheres;  // active markers below, hierarchy order

    // Collects the active markers below this object.
    void Awake() override;
};

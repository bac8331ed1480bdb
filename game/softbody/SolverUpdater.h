#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class TheSolver;
class OrangeSphere;

// Optional second driver of the driven car's solver: runs its solver step once every frame
// (with the frame time), on top of the physics-step runs.
class SolverUpdater : public engine::Behaviour {
    ENGINE_COMPONENT(SolverUpdater, engine::Behaviour)
public:
    engine::Ref<TheSolver> theSolver;
    std::vector<engine::Ref<OrangeSphere>> spheres;

    void OnEnable() override;
    void Update() override;
};

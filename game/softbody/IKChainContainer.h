#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace ik {
class FabrikChain;
}
namespace traffic {
class TrafficVehicle;
}
class TheSolver;

// Solves every IK chain of a car once per frame, after all per-frame updates, from one list,
// pruning chains that are gone, inactive or switched off. Once the car's skin has settled
// (solver asleep for a second) a chain is solved only when its target moved in the car.
class IKChainContainer : public engine::Behaviour {
    ENGINE_COMPONENT(IKChainContainer, engine::Behaviour)
public:
    std::vector<engine::Ref<ik::FabrikChain>> ikChains;
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;  // found before the first frame

    // Gathers the chains on active objects below and the traffic component above.
    void Start() override;
    void LateUpdate() override;

private:
    struct Pose {
        engine::Vector3 position{};
        engine::Quaternion rotation = engine::Quaternion::identity();
        bool known = false;
    };
    engine::Ref<TheSolver> solver_;
    std::vector<Pose> lastTargets_;  // per chain: target's local placement at its last solve
};

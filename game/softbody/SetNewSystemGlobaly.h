#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Template;
class Transform;
} // namespace engine

// The skin assembly of one car (on the object with the car's TheSolver): marks every node, makes
// one skin point per bone of every IK chain, and makes each bone follow its skin point, through
// a bone follower or, for hood chains, through the chain itself. Runs once before the car's
// first frame, except in the main menu.
class SetNewSystemGlobaly : public engine::Behaviour {
    ENGINE_COMPONENT(SetNewSystemGlobaly, engine::Behaviour)
public:
    std::shared_ptr<engine::Template> orangeTemplate;  // skin-point template (with an OrangeSphere)
    engine::Ref<engine::Transform> rootForOrange;      // parent of the skin points: the node frame
    bool isSingle = true;                              // copied into every skin point
    float maxDistance = 2;
    int nearestYellowAmountToInterpolate = 3;
    bool isSimulation = false;                         // authoring switch, no run-time effect
    bool checkHoods = true;                            // hood chains keep their IK

    // The assembly (see the class comment).
    void SetAll();

    // Adds the car's bone-follower container.
    void Awake() override;
    // Assembles unless in the main menu, then adds the IK chain container.
    void Start() override;
};

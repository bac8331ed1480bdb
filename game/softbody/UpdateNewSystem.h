#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class OrangeSphere;

// Tuning of a group of skin points: copies the mode settings into every active skin point below
// it when created and every frame.
class UpdateNewSystem : public engine::Behaviour {
    ENGINE_COMPONENT(UpdateNewSystem, engine::Behaviour)
public:
    bool isSingle = true;
    float maxDistance = 2;
    int nearestYellowAmountToInterpolate = 3;
    std::vector<engine::Ref<OrangeSphere>> orangeSpheres;  // collected when created

    void Awake() override;
    void Update() override;

private:
    void CopySettings();
};

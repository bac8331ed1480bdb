#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class OrangeSphere;

// The car's skin registry: every skin point of the car, and a timer set by contact starts that
// counts down after all per-frame updates (held at 1 while sphere editing is on).
class OrangeContainer : public engine::Behaviour {
    ENGINE_COMPONENT(OrangeContainer, engine::Behaviour)
public:
    std::vector<engine::Ref<OrangeSphere>> spheres;  // skin points in creation order
    float activeTimer = 0.5f;                        // seconds the skin points keep working

    void Awake() override;
    void LateUpdate() override;
    // Appends a skin point.
    void AddSphere(OrangeSphere* sphere);
    // Keeps the skin points working for one second.
    void WakeMeUp();
    // Stops the skin points at once.
    void ResetTimer();
};

#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

// The menu camera's route over a map: waypoint poses in flying order. One per map scene.
class CameraWaypoints : public engine::Behaviour {
    ENGINE_COMPONENT(CameraWaypoints, engine::Behaviour)
public:
    static inline engine::Ref<CameraWaypoints> Instance;
    std::vector<engine::Ref<engine::Transform>> wps;

    void Awake() override;
    void OnDestroy() override;
};

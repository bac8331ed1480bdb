#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

// Keeps its camera's far plane on the render distance setting, and its post-processing on the
// quality level (on above level 1).
class CameraUpdateClippingPlane : public engine::Behaviour {
    ENGINE_COMPONENT(CameraUpdateClippingPlane, engine::Behaviour)
public:
    engine::Ref<engine::Camera> _camera;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateDistance();
    void UpdatePostProcessing();

private:
    engine::ListenerId distanceListener_{};
    engine::ListenerId postListener_{};
};

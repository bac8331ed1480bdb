#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class SceneObject;
}

// Turns the garage view around the showroom car by dragging: `RootY` turns about the vertical,
// `RootX` tilts within limits. With `disableSelfTurn` off it turns by itself after an idle spell.
class CameraControl : public engine::Behaviour {
    ENGINE_COMPONENT(CameraControl, engine::Behaviour)
public:
    bool disableSelfTurn = true;
    float Sensitivity = 1;
    engine::Vector2 Turn{};  // yaw, pitch
    engine::Ref<engine::SceneObject> RootY;
    engine::Ref<engine::SceneObject> RootX;
    float selfTurnTimer = 2;
    bool selfTurn = true;
    float selfTurnTime = 0;
    float xSpeed = 25;
    float ySpeed = 12;
    float yMinLimit = -20;
    float yMaxLimit = 30;

    void Start() override;
    void LateUpdate() override;

    // One drag step from the mouse (left or right button held) or the touchscreen.
    void UpdateMe();
    // One drag step by a pointer movement (pixels; touch deltas are divided by 5 on phones).
    void UpdateMe(const engine::Vector2& delta, bool touch);
    // Back to the front three-quarter view.
    void Reset();

private:
    void Apply();
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
class PointerEventData;
} // namespace engine

// The garage state's orbit camera: circles `target`, turning by itself after an idle spell and
// following drags. It lives on its own camera object; the garage's vehicle camera stays on another.
class ShowroomCamera : public engine::Behaviour {
    ENGINE_COMPONENT(ShowroomCamera, engine::Behaviour)
public:
    engine::Ref<engine::Transform> target;
    float distance = 10;
    float dragDistance = 5;
    float currDistance = 10;
    float distanceChangeSpeed = 10;
    float selfTurnTimer = 5;
    float xSpeed = 250;
    float ySpeed = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float x = 0;
    float y = 0;
    bool selfTurn = true;
    float selfTurnTime = 0;
    float smoothedOrbitX = 0;
    float smoothedOrbitY = 0;
    float minOrbitY = -20;
    float maxOrbitY = 80;
    float orbitXSpeed = 10;
    float orbitYSpeed = 10;
    bool orbitOn = true;  // the orbit runs (stopped by SetCameraPosition)
    bool IsStandartCameraPos = false;
    engine::Vector3 standartCameraPosition{};
    engine::Vector3 standartCameraRotation{};

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void OnDrag(const engine::PointerEventData& eventData);
    void InitializePotentialDrag(const engine::PointerEventData& eventData);
    // Stops the orbit and moves to the pose over 1 s.
    void SetCameraPosition(const engine::Transform& pose);
    // The same, relative to the driven car's pose.
    void SetCameraPosition(const engine::Vector3& positionOffset, const engine::Vector3& rotationOffset);
    // Moves back onto the orbit over 1 s.
    void ReturnOldCameraPosition();
    // Wraps into (-360, 360) and clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

private:
    void OrbitPose(float dist, engine::Vector3& position, engine::Quaternion& rotation);
    void MoveTo(const engine::Vector3& position, const engine::Vector3& euler);
};

/*
 * Orbits a target in the garage from two angles, x (yaw) and y (pitch), and a distance, which
 * OrbitPose turns into a pose. LateUpdate applies that pose each frame while orbitOn is set, and
 * OnDrag changes the angles and restarts the idle timer. SetCameraPosition switches the orbit off
 * and hands the transform to one-second tweens, so the two do not write the pose at once.
 */
#include "game/cameras/ShowroomCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/PointerEventData.h"
#include "game/cameras/VehicleCamera.h"
#include "game/state/SessionData.h"
#include "game/vehicles/VehicleSpawner.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

ENGINE_REGISTER(ShowroomCamera) {
    t.Field("target", &ShowroomCamera::target);
    t.Field("distance", &ShowroomCamera::distance);
    t.Field("dragDistance", &ShowroomCamera::dragDistance);
    t.Field("distanceChangeSpeed", &ShowroomCamera::distanceChangeSpeed);
    t.Field("selfTurnTimer", &ShowroomCamera::selfTurnTimer);
    t.Field("xSpeed", &ShowroomCamera::xSpeed);
    t.Field("ySpeed", &ShowroomCamera::ySpeed);
    t.Field("yMinLimit", &ShowroomCamera::yMinLimit);
    t.Field("yMaxLimit", &ShowroomCamera::yMaxLimit);
    t.Field("minOrbitY", &ShowroomCamera::minOrbitY);
    t.Field("maxOrbitY", &ShowroomCamera::maxOrbitY);
    t.Field("orbitXSpeed", &ShowroomCamera::orbitXSpeed);
    t.Field("orbitYSpeed", &ShowroomCamera::orbitYSpeed);
    t.Field("orbitOn", &ShowroomCamera::orbitOn);
    t.Method("ReturnOldCameraPosition", &ShowroomCamera::ReturnOldCameraPosition);
}

void ShowroomCamera::Awake() {
    SessionData* s = SessionData::Instance.get();
    // Outside the garage state the component removes itself.
    if (!s || s->CurrentGameState != SessionData::GameStates::Garage) {
        engine::SceneObject::Destroy(this);
        return;
    }
    // This object's camera is the orbit's own; a chase rig on it would fight over the pose.
    if (VehicleCamera* rig = GetComponent<VehicleCamera>()) engine::SceneObject::Destroy(rig);
}

void ShowroomCamera::Start() {
    const Vector3 e = transform()->eulerAngles();
    x = e.y;
    // Pitch is made signed so that the limits work: 350 becomes -10, where a plain clamp would
    // give yMaxLimit.
    y = e.x > 180 ? e.x - 360 : e.x;
    currDistance = distance;
}

float ShowroomCamera::ClampAngle(float angle, float min, float max) {
    // One turn at most is added or taken: -400 becomes -40 and 370 becomes 10 before the clamp.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Mathf::Clamp(angle, min, max);
}

void ShowroomCamera::OrbitPose(float dist, Vector3& position, Quaternion& rotation) {
    // The clamped pitch is stored back, so y does not run on past the limit.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    rotation = Quaternion::Euler(y, x, 0);
    // The camera sits dist behind the target along its own view direction, and so looks at it.
    position = target->position() + rotation * Vector3(0, 0, -dist);
}

void ShowroomCamera::LateUpdate() {
    if (!target || !orbitOn) return;
    const float dt = engine::Time::deltaTime();
    if (selfTurn) {
        // With xSpeed at 250 this turns 125 degrees per second.
        x += xSpeed * 0.5f * dt;
        // Keeps the drag's goal at the current yaw, so the next drag does not swing back to an old
        // angle.
        smoothedOrbitX = x;
        currDistance = Mathf::Lerp(currDistance, distance, dt);
    } else {
        currDistance = Mathf::Lerp(currDistance, dragDistance, dt * distanceChangeSpeed);
    }
    Vector3 p;
    Quaternion r;
    OrbitPose(currDistance, p, r);
    transform()->SetPositionAndRotation(p, r);
    // Counts the time since the last drag; on reaching selfTurnTimer the orbit turns by itself
    // again.
    if (selfTurnTime <= selfTurnTimer) selfTurnTime += dt;
    if (selfTurnTime >= selfTurnTimer) selfTurn = true;
}

void ShowroomCamera::OnDrag(const engine::PointerEventData& eventData) {
    const float dt = engine::Time::deltaTime();
    // A drag of 10 with orbitXSpeed 10 moves the goal by 2 degrees; x then follows it smoothly.
    smoothedOrbitX += eventData.delta.x * orbitXSpeed * 0.02f;
    smoothedOrbitY = Mathf::Clamp(smoothedOrbitY - eventData.delta.y * orbitYSpeed * 0.02f, minOrbitY, maxOrbitY);
    x = Mathf::Lerp(x, smoothedOrbitX, dt * 10);
    y = Mathf::Clamp(Mathf::Lerp(y, smoothedOrbitY, dt * 10), minOrbitY, maxOrbitY);
    if (target) {
        Vector3 p;
        Quaternion r;
        OrbitPose(dragDistance, p, r);
        transform()->SetPositionAndRotation(p, r);
    }
    // Each drag event counts as activity, so the self-turn stays off and its timer starts over.
    InitializePotentialDrag(eventData);
}

void ShowroomCamera::InitializePotentialDrag(const engine::PointerEventData&) {
    IsStandartCameraPos = false;
    selfTurn = false;
    if (selfTurnTime >= 0) selfTurnTime = 0;
}

void ShowroomCamera::MoveTo(const Vector3& position, const Vector3& euler) {
    // An unfinished move would pull against the new one.
    engine::Tweener::Kill(*gameObject());
    engine::Tweener::Move(*transform(), position, 1);
    engine::Tweener::Rotate(*transform(), Quaternion::Euler(euler), 1);
}

void ShowroomCamera::SetCameraPosition(const engine::Transform& pose) {
    orbitOn = false;
    selfTurn = false;
    standartCameraPosition = pose.position();
    standartCameraRotation = pose.eulerAngles();
    MoveTo(standartCameraPosition, standartCameraRotation);
    IsStandartCameraPos = true;
}

void ShowroomCamera::SetCameraPosition(const Vector3& positionOffset, const Vector3& rotationOffset) {
    VehicleSpawner* spawner = VehicleSpawner::Instance.get();
    engine::SceneObject* car = spawner ? spawner->GetCurrentCar() : nullptr;
    // Without a car nothing changes and the orbit keeps running.
    if (!car) return;
    orbitOn = false;
    selfTurn = false;
    standartCameraPosition = car->transform()->position() + positionOffset;
    standartCameraRotation = car->transform()->eulerAngles() + rotationOffset;
    MoveTo(standartCameraPosition, standartCameraRotation);
    IsStandartCameraPos = true;
}

void ShowroomCamera::ReturnOldCameraPosition() {
    if (!target) return;
    Vector3 p;
    Quaternion r;
    // The angles and distance are kept while the orbit is stopped, so this is the pose it was left
    // at.
    OrbitPose(currDistance, p, r);
    MoveTo(p, r.eulerAngles());
}

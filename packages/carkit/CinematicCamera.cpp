/*
 * Each late update puts the rig on the driven car, turns it by the car's heading plus a growing
 * swing angle, and hangs the pivot out behind, facing the car. The lens value is then derived from
 * the same angle.
 */
#include "packages/carkit/CinematicCamera.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "packages/vehicle/VehicleController.h"

namespace carkit {

ENGINE_REGISTER(CinematicCamera) {
    t.Field("pivot", &CinematicCamera::pivot);
    t.Field("targetFOV", &CinematicCamera::targetFOV);
    t.Field("turnSpeed", &CinematicCamera::turnSpeed);
    t.Field("distance", &CinematicCamera::distance);
    t.Field("height", &CinematicCamera::height);
}

void CinematicCamera::Awake() {
    Instance = this;
    if (!pivot) pivot = engine::SceneObject::Create("Pivot", transform());
}

void CinematicCamera::OnDestroy() {
    // A rig that woke later may have taken the slot; it must stay registered.
    if (Instance.get() == this) Instance.Reset();
}

void CinematicCamera::LateUpdate() {
    vehicle::VehicleController* car = vehicle::VehicleController::Active();
    if (!car || !pivot) return;
    // Wrapping keeps the angle small, so float steps stay precise. At 12 degrees per second a full
    // circle takes 30 s.
    angle_ = std::fmod(angle_ + turnSpeed * engine::Time::deltaTime(), 360.0f);
    const engine::Vector3 target = car->transform()->position();
    transform()->SetPositionAndRotation(target, engine::Quaternion::Euler(0, car->transform()->eulerAngles().y + angle_, 0));
    engine::Transform* p = pivot->transform();
    p->SetLocalPosition({0, height, -distance});  // the swing starts behind the car
    p->LookAt(target);
    // Wide swings look at the car from the side: a longer lens there.
    const float side = std::fabs(std::sin(angle_ * 3.14159265f / 180.0f));
    // Straight behind or ahead gives 35 degrees, a swing of 30 gives 30, and fully sideways gives
    // 25.
    targetFOV = 35 - 10 * side;
}

} // namespace carkit

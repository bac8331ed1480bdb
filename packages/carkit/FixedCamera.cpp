#include "packages/carkit/FixedCamera.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "packages/vehicle/VehicleController.h"

namespace carkit {

ENGINE_REGISTER(FixedCamera) {
    t.Field("distance", &FixedCamera::distance);
    t.Field("sideOffset", &FixedCamera::sideOffset);
    t.Field("height", &FixedCamera::height);
    t.Field("maxDistance", &FixedCamera::maxDistance);
}

void FixedCamera::Awake() { Instance = this; }

void FixedCamera::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}

void FixedCamera::ChangePosition() {
    vehicle::VehicleController* car = vehicle::VehicleController::Active();
    if (!car) return;
    engine::Transform* c = car->transform();
    engine::Vector3 ahead = car->Velocity();
    ahead.y = 0;
    // At a standstill the rig stands ahead along the car's nose.
    if (ahead.magnitude() < 1) ahead = c->forward();
    ahead = ahead.normalized();
    const engine::Vector3 side = engine::Vector3::Cross(engine::Vector3::up(), ahead).normalized();
    transform()->SetPosition(c->position() + ahead * distance + side * sideOffset + engine::Vector3::up() * height);
    transform()->LookAt(c->position());
}

void FixedCamera::LateUpdate() {
    if (!canTrackNow) return;
    vehicle::VehicleController* car = vehicle::VehicleController::Active();
    if (!car) return;
    const engine::Vector3 target = car->transform()->position();
    if ((target - transform()->position()).magnitude() > maxDistance) ChangePosition();
    transform()->LookAt(target);
}

} // namespace carkit

/*
 * Watches the driven car from a fixed spot and jumps to a new one when the car gets too far away.
 * LateUpdate measures the distance and calls ChangePosition, which tries several spots around the
 * car and takes the first from which ClearView finds the car unobstructed.
 */
#include "packages/carkit/FixedCamera.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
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

namespace {
// True when nothing but the car itself stands between the two points.
bool ClearView(const engine::Vector3& eye, const engine::Transform& car) {
    const engine::Vector3 to = car.position() - eye;
    // The ray is as long as the gap to the car, so objects beyond the car do not count; triggers
    // are ignored too.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(eye, to, to.magnitude(), engine::Physics::DefaultRaycastLayers,
                                                                     engine::QueryTriggerInteraction::Ignore)) {
        engine::Collider* c = hit.collider.get();
        // Hits on the car's own colliders are expected at the end of the ray and must not count as
        // obstacles.
        if (c && !c->transform()->IsChildOf(car)) return false;
    }
    return true;
}
} // namespace

void FixedCamera::ChangePosition() {
    vehicle::VehicleController* car = vehicle::VehicleController::Active();
    if (!car) return;
    engine::Transform* c = car->transform();
    engine::Vector3 ahead = car->Velocity();
    ahead.y = 0;
    // At a standstill the rig stands ahead along the car's nose.
    if (ahead.magnitude() < 1) ahead = c->forward();
    // The nose may point up or down a slope, so the fallback direction is flattened as well.
    ahead.y = 0;
    // A car standing on its nose or tail leaves almost no horizontal part to normalise, so world
    // forward steps in.
    ahead = ahead.magnitude() > 1e-4f ? ahead.normalized() : engine::Vector3::forward();
    const engine::Vector3 side = engine::Vector3::Cross(engine::Vector3::up(), ahead).normalized();
    // Ahead beside the path; where a wall or a hill hides the car from there, the other side,
    // then beside the car, then behind it.
    const engine::Vector3 spots[] = {ahead * distance + side * sideOffset, ahead * distance - side * sideOffset,
                                     side * (distance * 0.5f), -side * (distance * 0.5f), -ahead * (distance * 0.5f) + side * sideOffset};
    // This first spot remains the choice when all five are blocked. For a car at the origin
    // heading along +z, the defaults give (3.5, 1.8, 12), about 12.6 m away and so well inside
    // maxDistance.
    engine::Vector3 eye = c->position() + spots[0] + engine::Vector3::up() * height;
    for (const engine::Vector3& s : spots) {
        const engine::Vector3 candidate = c->position() + s + engine::Vector3::up() * height;
        if (ClearView(candidate, *c)) {
            eye = candidate;
            break;
        }
    }
    transform()->SetPosition(eye);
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

/*
 * Times how long a car has lain overturned and, when asked, rights it where it is. Update only
 * raises the flag; calling FlipOver is left to the caller.
 */
#include "packages/vehicle/FlipOverModule.h"

#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

namespace vehicle {

void FlipOverModule::Update(float dt, float tiltDegrees, float speed, bool anyWheelGrounded) {
    const bool lying = tiltDegrees > flipOverAngle && std::fabs(speed) < maxSpeed && !anyWheelGrounded;
    // One step that fails the test resets the count, so the time must be unbroken.
    timer_ = lying ? timer_ + dt : 0.0f;
    flippedOver = lying && timer_ >= timeout;
}

void FlipOverModule::FlipOver(engine::Rigidbody& body, float lift) {
    const engine::Vector3 forward = body.rotation() * engine::Vector3::forward();
    engine::Vector3 flat(forward.x, 0, forward.z);
    // With the nose straight up or down no level heading remains, so the direction of the car's
    // underside serves instead.
    if (flat.sqrMagnitude() < 1e-6f) flat = body.rotation() * engine::Vector3::up() * -1.0f;
    flat.y = 0;
    if (flat.sqrMagnitude() < 1e-6f) flat = engine::Vector3::forward();
    body.SetVelocity(engine::Vector3::zero());
    body.SetAngularVelocity(engine::Vector3::zero());
    body.SetRotation(engine::Quaternion::LookRotation(flat.normalized(), engine::Vector3::up()));
    body.SetPosition(body.position() + engine::Vector3::up() * lift);
    flippedOver = false;
    timer_ = 0;
}

} // namespace vehicle

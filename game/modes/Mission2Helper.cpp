/*
 * Pushes an opponent car along a straight line fixed when the run starts. PrepareMission shows the
 * car with its controller disabled, StartMission stores both ends of the line, and Update then
 * writes the rigidbody's velocity each frame until EndMission clears isStarted.
 */
#include "game/modes/Mission2Helper.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(Mission2Helper) {
    t.Field("theCar", &Mission2Helper::theCar);
    t.Field("canMoveCar", &Mission2Helper::canMoveCar);
    t.Field("isStarted", &Mission2Helper::isStarted);
    t.Field("moveTo", &Mission2Helper::moveTo);
    t.Field("moveFrom", &Mission2Helper::moveFrom);
    t.Field("counter", &Mission2Helper::counter);
}

void Mission2Helper::PrepareMission() {
    if (!theCar) return;
    theCar->gameObject()->SetActive(true);
    theCar->SetEnabled(false);
}

void Mission2Helper::StartMission() {
    if (!canMoveCar || !theCar) return;
    isStarted = true;
    // With no active player vehicle, moveTo keeps the value it already had.
    if (vehicle::VehicleController* player = vehicle::VehicleController::Active()) moveTo = player->transform()->position();
    moveFrom = theCar->transform()->position();
}

void Mission2Helper::EndMission() { isStarted = false; }

void Mission2Helper::Update() {
    if (!isStarted || !theCar) return;
    if (counter < 10) counter += engine::Time::deltaTime();
    engine::Rigidbody* body = theCar->vehicleRigidbody.get();
    if (!body) return;
    const engine::Vector3 d = moveTo - moveFrom;
    const float len = d.magnitude();
    // Dividing by len makes d a unit direction, so speed is 5 * counter: 10 at 2 s. A near-zero
    // length gives zero velocity instead of a division by zero.
    body->SetVelocity(len < 0.00001f ? engine::Vector3::zero() : d * (5 * counter / len));
    if (len >= 0.00001f) body->SetRotation(engine::Quaternion::LookRotation(moveTo - body->position()));
}

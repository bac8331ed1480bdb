/*
 * Both entry points need a live traffic system and a player and do nothing without them. One
 * searches the system's excluded vehicles and asks for the car it found, the other asks for a new
 * vehicle. Each hands over the same static callback, which logs the result.
 */
#include "game/vehicles/TestAddVehicle.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "packages/traffic/TrafficSystem.h"
#include "packages/traffic/TrafficVehicle.h"

ENGINE_REGISTER(TestAddVehicle) {
    t.Field("player", &TestAddVehicle::player);
    t.Field("instantiateLaterVehicle", &TestAddVehicle::instantiateLaterVehicle);
}

void TestAddVehicle::AddVehicle() {
    traffic::TrafficSystem* system = traffic::TrafficSystem::Instance.get();
    if (!system || !player) return;
    // The loop has no break, so the last match wins. When no car matches, the reference keeps its
    // earlier value and that vehicle is tried instead.
    for (const engine::Ref<traffic::TrafficVehicle>& v : system->excludedVehicles)
        if (v && v->vehicleType == traffic::VehicleType::Car) instantiateLaterVehicle = v;
    const int index = system->GetExcludedVehicleIndex(instantiateLaterVehicle.get());
    if (index >= 0) system->AddExcludedVehicleToSystem(index, player->position(), &TestAddVehicle::CompleteMethod);
}

void TestAddVehicle::AddNew() {
    traffic::TrafficSystem* system = traffic::TrafficSystem::Instance.get();
    if (!system || !player) return;
    system->InstantiateVehicle(player->position(), &TestAddVehicle::CompleteMethod);
}

void TestAddVehicle::CompleteMethod(traffic::TrafficVehicle* vehicle, int waypointIndex) {
    engine::Log::Info(vehicle ? vehicle->gameObject()->name : std::string("?"), " was instantiated on waypoint ", waypointIndex);
}

/*
 * Brings vehicles into live traffic from two sources, the set-aside list and fresh copies of
 * templates. Both paths end in Join, which turns the vehicle along the road, places and activates
 * it, appends it to the driving list and then runs the callback with the nearest waypoint's index.
 * Awake publishes the component through the static Instance, and OnDestroy withdraws it.
 */
#include "packages/traffic/TrafficSystem.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "packages/traffic/TrafficVehicle.h"

namespace traffic {

ENGINE_REGISTER(TrafficSystem) {
    t.Field("vehicles", &TrafficSystem::vehicles);
    t.Field("excludedVehicles", &TrafficSystem::excludedVehicles);
    t.Field("vehicleTemplates", &TrafficSystem::vehicleTemplates);
    t.Field("waypoints", &TrafficSystem::waypoints);
}

void TrafficSystem::Awake() { Instance = this; }

void TrafficSystem::OnDestroy() {
    // Clears the shared reference only while it still points here, so destroying an older system
    // leaves a newer one's registration in place.
    if (Instance.get() == this) Instance.Reset();
}

int TrafficSystem::GetExcludedVehicleIndex(const TrafficVehicle* vehicle) const {
    for (std::size_t i = 0; i < excludedVehicles.size(); ++i)
        if (vehicle && excludedVehicles[i].get() == vehicle) return static_cast<int>(i);
    return -1;
}

int TrafficSystem::NearestWaypoint(const engine::Vector3& position) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        const engine::Transform* w = waypoints[i].get();
        if (!w) continue;
        // Squared distances sort the same way as real ones, so no root is taken. The strict
        // comparison below keeps the lower index on a tie.
        const float d = (w->position() - position).sqrMagnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

TrafficVehicle* TrafficSystem::Join(TrafficVehicle* vehicle, const engine::Vector3& position, const Joined& joined) {
    const int waypoint = NearestWaypoint(position);
    engine::Transform* at = vehicle->transform();
    // The route is treated as a closed loop: with 5 waypoints and nearest index 4, (4 + 1) % 5
    // gives 0. Without waypoints the vehicle keeps its own rotation.
    if (waypoint >= 0) {
        // Facing along the road: toward the waypoint after the nearest one.
        const engine::Transform* next = waypoints[static_cast<std::size_t>(waypoint + 1) % waypoints.size()].get();
        if (next && (next->position() - position).sqrMagnitude() > 0.01f) {
            engine::Vector3 ahead = next->position() - position;
            // Keeps the heading level. A waypoint straight above or below then leaves a zero
            // vector, which has no direction, hence the next check.
            ahead.y = 0;
            if (ahead.sqrMagnitude() > 0) at->SetRotation(engine::Quaternion::LookRotation(ahead.normalized()));
        }
    }
    at->SetPosition(position);
    vehicle->gameObject()->SetActive(true);
    vehicles.emplace_back(vehicle);
    if (joined) joined(vehicle, waypoint);
    return vehicle;
}

TrafficVehicle* TrafficSystem::AddExcludedVehicleToSystem(int index, const engine::Vector3& position, const Joined& joined) {
    if (index < 0 || index >= static_cast<int>(excludedVehicles.size()) || !excludedVehicles[static_cast<std::size_t>(index)]) {
        engine::Log::Error("TrafficSystem: no excluded vehicle ", index);
        return nullptr;
    }
    TrafficVehicle* vehicle = excludedVehicles[static_cast<std::size_t>(index)].get();
    // Erasing shifts later entries down, so an index looked up earlier goes stale: after removing
    // 1, the old 2 is now 1.
    excludedVehicles.erase(excludedVehicles.begin() + index);
    return Join(vehicle, position, joined);
}

TrafficVehicle* TrafficSystem::InstantiateVehicle(const engine::Vector3& position, const Joined& joined) {
    if (vehicleTemplates.empty()) {
        engine::Log::Error("TrafficSystem: no vehicle templates to make traffic from");
        return nullptr;
    }
    // Takes templates in turn: with three, the calls use 0, 1, 2, 0. The counter advances even
    // when the slot is empty, so the next call moves past it.
    const std::shared_ptr<engine::Template>& tmpl = vehicleTemplates[nextTemplate_++ % vehicleTemplates.size()];
    if (!tmpl) {
        engine::Log::Error("TrafficSystem: an empty vehicle template");
        return nullptr;
    }
    engine::SceneObject* copy = engine::SceneObject::Instantiate(*tmpl, position, engine::Quaternion::identity());
    TrafficVehicle* vehicle = copy->GetComponent<TrafficVehicle>();
    if (!vehicle) vehicle = copy->AddComponent<TrafficVehicle>();
    return Join(vehicle, position, joined);
}

} // namespace traffic

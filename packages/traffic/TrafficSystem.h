#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

namespace traffic {

class TrafficVehicle;

// The traffic system's roster: the vehicles driving in traffic, the vehicles set aside
// (excluded: parked, waiting to be used), the templates new vehicles are made from and the
// waypoints of the road network. Vehicles join the traffic at a position, at the waypoint nearest
// to it. (Lane driving and pooling by distance build on this.)
class TrafficSystem : public engine::Behaviour {
    ENGINE_COMPONENT(TrafficSystem, engine::Behaviour)
public:
    // Told which vehicle joined the traffic and at which waypoint (-1: the map has none).
    using Joined = std::function<void(TrafficVehicle* vehicle, int waypointIndex)>;

    static inline engine::Ref<TrafficSystem> Instance;

    std::vector<engine::Ref<TrafficVehicle>> vehicles;          // driving in traffic
    std::vector<engine::Ref<TrafficVehicle>> excludedVehicles;  // set aside
    std::vector<std::shared_ptr<engine::Template>> vehicleTemplates;
    std::vector<engine::Ref<engine::Transform>> waypoints;

    void Awake() override;
    void OnDestroy() override;

    // Position of the vehicle in the excluded list, or -1.
    int GetExcludedVehicleIndex(const TrafficVehicle* vehicle) const;
    // Puts excluded vehicle `index` at the position and into the traffic; null (logged) for a
    // bad index.
    TrafficVehicle* AddExcludedVehicleToSystem(int index, const engine::Vector3& position, const Joined& joined = {});
    // Makes a new vehicle from the next template at the position and puts it into the traffic;
    // null (logged) without templates.
    TrafficVehicle* InstantiateVehicle(const engine::Vector3& position, const Joined& joined = {});
    // Index of the waypoint nearest to the position, or -1 without waypoints.
    int NearestWaypoint(const engine::Vector3& position) const;

private:
    TrafficVehicle* Join(TrafficVehicle* vehicle, const engine::Vector3& position, const Joined& joined);
    std::size_t nextTemplate_ = 0;
};

} // namespace traffic

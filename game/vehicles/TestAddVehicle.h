#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
namespace traffic {
class TrafficVehicle;
}

// Developer hooks into the traffic system: put a set-aside car or a new vehicle into the traffic
// at the player's position. No game flow calls them.
class TestAddVehicle : public engine::Behaviour {
    ENGINE_COMPONENT(TestAddVehicle, engine::Behaviour)
public:
    engine::Ref<engine::Transform> player;                      // where vehicles join
    engine::Ref<traffic::TrafficVehicle> instantiateLaterVehicle;  // last set-aside car found

    // Puts the last set-aside car of the traffic system into the traffic at the player.
    void AddVehicle();
    // Asks the traffic system for a new vehicle at the player.
    void AddNew();
    // Logs which vehicle joined at which waypoint.
    static void CompleteMethod(traffic::TrafficVehicle* vehicle, int waypointIndex);
};

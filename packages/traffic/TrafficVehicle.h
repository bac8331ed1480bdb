#pragma once
#include "engine/core/Component.h"

namespace traffic {

// The traffic system's component on each of its vehicles. Car components found under a traffic
// vehicle read `isPlayerFar` and skip their per-step soft-body and damage work while it is set.
// (Driving, lanes and pooling belong to the traffic system's own issue.)
class TrafficVehicle : public engine::Behaviour {
    ENGINE_COMPONENT(TrafficVehicle, engine::Behaviour)
public:
    bool isPlayerFar = false;  // the driven car is far from this vehicle

    // A wheel of the vehicle tore off: reported as an error, the vehicle is left as it is.
    void KillCar();
};

} // namespace traffic

#pragma once
#include <string>
#include <vector>

#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace traffic {

enum class VehicleType { Car, Bus, Truck, Motorcycle };

// The traffic system's component on each of its vehicles. Car components found under a traffic
// vehicle read `isPlayerFar` and skip their per-step soft-body and damage work while it is set.
class TrafficVehicle : public engine::Behaviour {
    ENGINE_COMPONENT(TrafficVehicle, engine::Behaviour)
public:
    bool isPlayerFar = false;  // the driven car is far from this vehicle
    VehicleType vehicleType = VehicleType::Car;
    // Trigger volume ahead of the vehicle that sees what it would run into.
    engine::Ref<engine::SceneObject> frontTrigger;

    // A wheel of the vehicle tore off: reported as an error, the vehicle is left as it is.
    void KillCar();
};

} // namespace traffic

template <> struct engine::EnumNames<traffic::VehicleType> {
    static std::vector<std::string> names() { return {"Car", "Bus", "Truck", "Motorcycle"}; }
};

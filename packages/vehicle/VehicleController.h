#pragma once
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "packages/vehicle/TransmissionType.h"

namespace vehicle {

// The drivable vehicle on a car object. One vehicle at a time is the active (player's) vehicle.
class VehicleController : public engine::Behaviour {
    ENGINE_COMPONENT(VehicleController, engine::Behaviour)
public:
    TransmissionType transmissionType = TransmissionType::Automatic;
    // Mixer of this vehicle's engine and body sounds (its "attenuation" parameter is its level).
    std::shared_ptr<engine::AudioMixer> soundMixer;

    // The player's vehicle, or nullptr (also once it is destroyed).
    static VehicleController* Active();
    // Makes `controller` the player's vehicle (nullptr: none).
    static void SetActive(VehicleController* controller);

private:
    static inline engine::Ref<VehicleController> active_;
};

} // namespace vehicle

/*
 * Passes cracking and breaking of a panel on to the car's matching lamps. Awake finds the car and
 * its body renderer and gives the light slot its own material; CrackMe and BrokeMe then share
 * ForEachLamp, which selects the lamps afresh on each call.
 */
#include "game/vehicle_parts/DetachableLight.h"

#include "engine/core/TypeBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/vehicle_parts/MaterialSlot.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(DetachableLight) {
    t.Field("materialIndex", &DetachableLight::materialIndex);
    t.Field("myCar", &DetachableLight::myCar);
}

void DetachableLight::Awake() {
    manager = GetComponentInParent<vehicle::VehicleController>(true);
    engine::SceneObject* car = myCar.get();
    _renderer = car ? car->GetComponent<engine::Renderer>() : nullptr;
    if (engine::Renderer* r = _renderer.get()) current = MaterialSlot::MakeOwnCopy(*r, materialIndex, original);
}

template <class Fn> void DetachableLight::ForEachLamp(Fn&& fn) {
    vehicle::VehicleController* vc = manager.get();
    if (!vc) return;
    vehicle::LightsManager& m = vc->lightsManager;
    // A lamp must use emission and match both slot and renderer: with materialIndex 2, a lamp on
    // slot 2 of another renderer is passed over. If no renderer was found, the slot number alone
    // decides.
    for (vehicle::LightGroup* group : {&m.highBeamLights, &m.brakeLights, &m.reverseLights, &m.leftBlinkers, &m.rightBlinkers})
        for (const auto& ref : group->lightSources)
            if (vehicle::LightSource* lamp = ref.get(); lamp && lamp->useEmission && lamp->lightEmission.materialIndex == materialIndex &&
                                                        (!_renderer || lamp->lightEmission.lightRenderer == _renderer))
                fn(*lamp);
}

void DetachableLight::CrackMe() {
    ForEachLamp([](vehicle::LightSource& lamp) { lamp.CrackMe(true); });
}

void DetachableLight::BrokeMe() {
    ForEachLamp([](vehicle::LightSource& lamp) { lamp.BrokeMe(); });
}

#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class Renderer;
}
namespace vehicle {
class VehicleController;
}

// The lamps of a light-carrying panel: when the panel sways its lamps crack, when it tears off
// they break and stay dark. The lamps are the car's light sources whose emission material sits in
// slot `materialIndex` of the car body's renderer; the car gets its own copy of that material.
class DetachableLight : public engine::Behaviour {
    ENGINE_COMPONENT(DetachableLight, engine::Behaviour)
public:
    int materialIndex = -1;                      // slot of the light material; set in the template
    engine::Ref<vehicle::VehicleController> manager;  // owner of the lights manager, found when created
    engine::Ref<engine::SceneObject> myCar;      // object whose renderer carries the light material
    engine::Ref<engine::Renderer> _renderer;
    std::shared_ptr<engine::Material> current;   // this car's copy
    std::shared_ptr<engine::Material> original;  // the template's shared material

    // Cracks (CrackMe(true)) / breaks every high beam, brake, reverse and blinker lamp of the car
    // whose emission record uses this slot of this renderer (a car drawn by several renderers has
    // the same slot number on each); low beam, tail and extra lamps are left alone.
    void CrackMe();
    void BrokeMe();

    void Awake() override;

private:
    template <class Fn> void ForEachLamp(Fn&& fn);
};

#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace vehicle {
class VehicleController;
}

// The camera of a mission's slow-motion crash: its object follows the car, `pivot` turns about
// the vertical and `rootX` tilts (dragging turns both); the player camera glides through preset
// views below them, hopping to the next view whenever the car is hidden from it.
class MissionsCinematicCamera : public engine::Behaviour {
    ENGINE_COMPONENT(MissionsCinematicCamera, engine::Behaviour)
public:
    bool isOn = false;
    int currentView = 0;
    float cameraLerpDuration = 3;   // real seconds of the glide through a view
    float cameraSwitchTime = 0.5f;  // game seconds of the hop to the next view
    std::vector<engine::Ref<engine::Transform>> cameraFrom;  // start pose of each view
    std::vector<engine::Ref<engine::Transform>> cameraTo;    // end pose of each view
    engine::Ref<engine::Transform> pivot;
    engine::Ref<engine::Transform> rootX;
    float Sensitivity = 1;
    engine::Vector2 Turn;           // yaw and pitch, degrees
    float yMinLimit = -10;
    float yMaxLimit = 50;
    engine::Ref<vehicle::VehicleController> theCar;

    void StartCamera();
    void EndCamera();
    void Update() override;

    // Whether the view from point p to the car is blocked by something that is not the car.
    bool Blocked(const engine::Vector3& p) const;

private:
    void NextView();
    void ShowSlow();
    engine::Routine GlideNextFrame();
    engine::Ref<engine::Transform> rigParent_;  // where the player camera hung before
};

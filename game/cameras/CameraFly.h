#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

// The menu fly-through: moves `cam` from waypoint to waypoint of the map's route, a leg every
// `timeToSwitch` seconds, turning slowly about a point ahead of the leg's start.
class CameraFly : public engine::Behaviour {
    ENGINE_COMPONENT(CameraFly, engine::Behaviour)
public:
    engine::Ref<engine::Transform> cam;
    std::vector<engine::Ref<engine::Transform>> wps;
    engine::Ref<engine::Transform> currentFrom;
    engine::Ref<engine::Transform> currentTo;
    int indexFrom = 0;
    int indexTo = 1;
    float speed = 1;          // m/s along a leg
    float rotationSpeed = 0.5f;  // degrees per second
    float timeToSwitch = 3;   // seconds per leg
    float switchTimer = 0;

    // Takes the map's route and starts on a random leg.
    void FindWaypoints();
    // Starts the leg indexFrom → indexTo.
    void SetMove();
    void NextWp();
    void Update() override;
};

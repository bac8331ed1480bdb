#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class CameraControl;

// The showroom spot: shows the selected catalogue car where it stands, painted with its colour
// and silent. Cars are made on first view and kept hidden for the rest of the visit, one per
// catalogue car at most.
class GarageSpawn : public engine::Behaviour {
    ENGINE_COMPONENT(GarageSpawn, engine::Behaviour)
public:
    static inline engine::Ref<GarageSpawn> Instance;

    std::vector<engine::Ref<engine::SceneObject>> cars;  // one slot per catalogue car
    int currentCar = 0;
    engine::Ref<engine::SceneObject> camPos;  // the garage camera's mount
    engine::Ref<CameraControl> cameraControl;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Shows catalogue car i (made from its template the first time) and aims the camera at it.
    void SpawnTheCar(int i);
    // Paints the shown car with the session's colour.
    void RepaintCurrent();
    // Shuts every openable part of the shown car at once.
    void ResetPartsCurrent();
    engine::SceneObject* GetCurrentCar() const;
    enum class Doors { Open, Close, Reset };
    // Opens, closes or shuts at once every openable part of the shown car, inactive ones included,
    // after switching off the IK of its detachable part.
    void ForEachOpenable(Doors action);
};

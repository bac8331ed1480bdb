#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class CameraFly;
class VehicleCamera;

// Moves the player camera rig outside play: the menu fly-through, or the garage's camera mount.
// One per map scene.
class CameraManager : public engine::Behaviour {
    ENGINE_COMPONENT(CameraManager, engine::Behaviour)
public:
    static inline engine::Ref<CameraManager> Instance;
    engine::Ref<CameraFly> cameraFly;
    // The rig moved; the scene's vehicle camera when not set.
    engine::Ref<VehicleCamera> vehicleCamera;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The rig rides the fly-through.
    void FlyCameraOn();
    // The rig goes back to the chase view.
    void FlyCameraOff();
    // The fly-through stops; the rig hangs on the garage's camera mount.
    void CameraGarage();

private:
    VehicleCamera* Rig();
};

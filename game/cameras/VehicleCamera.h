#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/cameras/CameraMode.h"
#include "game/cameras/CameraTarget.h"

namespace engine {
class Camera;
class SceneObject;
struct Collision;
class PointerEventData;
struct RaycastHit;
} // namespace engine
namespace carkit {
class HoodCamera;
}
namespace vehicle {
class VehicleController;
}

// The player's camera rig: root (this object) → "Pivot" (carries the hit shake) → "Camera" (the
// engine camera). Each late update it places itself by its CameraMode; over the chase view it
// adds orbit by drag with an automatic reset, a speed-dependent field of view, a side tilt, a hit
// shake, a pull-in in front of obstacles and a fit of distance and height to the car's size.
class VehicleCamera : public engine::Behaviour {
    ENGINE_COMPONENT(VehicleCamera, engine::Behaviour)
public:
    // Raised with the rig's object when a rig is enabled; the car kit's scene manager keeps it as
    // the active player camera.
    static inline engine::Event<engine::SceneObject*> OnCameraSpawned;

    CameraTarget cameraTarget;
    bool isRendering = true;
    engine::Ref<engine::Camera> actualCamera;
    engine::Ref<engine::SceneObject> pivot;
    CameraMode cameraMode = CameraMode::TPS;
    CameraMode lastCameraMode = CameraMode::TPS;

    bool TPSLockX = true;
    bool TPSLockY = true;
    bool TPSLockZ = true;
    bool TPSFreeFall = true;
    bool TPSDynamic = false;
    bool useTopCameraMode = false;
    bool useHoodCameraMode = true;
    bool useOrbitInTPSCameraMode = true;
    bool useOrbitInHoodCameraMode = true;
    bool useWheelCameraMode = true;
    bool useFixedCameraMode = true;
    bool useCinematicCameraMode = true;
    bool useOrthoForTopCamera = false;
    bool useOcclusion = true;
    engine::LayerMask occlusionLayerMask = engine::LayerMask(0xffffffffu);
    bool occluded = false;
    bool useAutoChangeCamera = false;
    float autoChangeCameraTimer = 0;

    engine::Vector3 topCameraAngle{45, 45, 0};
    float topCameraDistance = 100;
    float maximumZDistanceOffset = 10;
    float topCameraDistanceOffset = 0;
    engine::Vector3 targetPosition{};
    int direction = 1;

    float TPSDistance = 6;
    float TPSHeight = 2;
    float TPSRotationDamping = 0.7f;
    float TPSTiltMaximum = 15;
    float TPSTiltMultiplier = 1.5f;
    float TPSYaw = 0;
    float TPSPitch = 10;
    bool TPSAutoFocus = true;
    bool TPSAutoReverse = true;
    bool TPSCollision = true;
    engine::Vector3 TPSOffset{0, 0, 0.2f};
    engine::Quaternion TPSLastRotation{0, 0, 0, 0};
    float TPSTiltAngle = 0;
    float targetFieldOfView = 60;
    float TPSMinimumFOV = 40;
    float TPSMaximumFOV = 60;
    float hoodCameraFOV = 60;
    float wheelCameraFOV = 60;
    float minimumOrtSize = 10;
    float maximumOrtSize = 20;
    int cameraSwitchCount = 0;

    engine::Vector3 accelerationVelocity{};
    engine::Vector3 acceleration{};
    engine::Vector3 lastVelocity{};
    engine::Vector3 acceleration_Smoothed{};
    engine::Vector3 collisionDirection{};
    engine::Vector3 collisionPos{};
    engine::Quaternion collisionRot = engine::Quaternion::identity();

    float orbitX = 0;
    float orbitY = 0;
    float orbitX_Smoothed = 0;
    float orbitY_Smoothed = 0;
    float minOrbitY = -15;
    float maxOrbitY = 70;
    float orbitXSpeed = 100;
    float orbitYSpeed = 100;
    float orbitSmooth = 40;
    bool orbitReset = false;
    float orbitResetTimer = 0;
    float oldOrbitX = 0;
    float oldOrbitY = 0;
    float timeSinceSpawn = 0;
    bool lookBackNow = false;
    bool isGetInputs = true;
    engine::Quaternion cachedRot{0, 0, 0, 0};

    // Garage field of view limits (degrees): very small or very large cars stay framed.
    static constexpr float kGarageMinFOV = 35;
    static constexpr float kGarageMaxFOV = 75;

    // Follows the vehicle from now on (null: nothing); fits the chase distance to its size when
    // TPSAutoFocus is set (a fit still running for an earlier car stops).
    void SetTarget(vehicle::VehicleController* vehicle);
    // Detaches the rig from any parent and forgets the vehicle.
    void RemoveTarget();
    // The next mode of the cycle that the car and the scene offer (TPS at the latest).
    void ChangeCamera();
    // Sets the mode directly; its setup runs at the next late update.
    void ChangeCamera(int mode);
    // Back to the chase view, cycle count 0.
    void ResetCameraToTps();
    void ResetOrbit();
    // Orbit by a drag: screen delta in pixels (gain 1/1000), or two floats (gain 1/10).
    void OnDrag(const engine::PointerEventData& pointer);
    void OnDrag(float x, float y);
    // The hit shake for a contact report of the driven car.
    void Collision(const engine::Collision& collision);
    carkit::HoodCamera* GetHood();
    void SetHoodCamera(carkit::HoodCamera* mount);
    // Removes the target's hood mount and sets the view up again.
    void ResetHood();
    void UpdateHood();
    // Orbit back to the values seen last.
    void LoadCam();
    void ToggleCamera(bool rendering);
    // Fits distance and height over 3 s of real time to the vehicle's size, or to the summed size
    // of the given objects.
    void AutoFocus();
    void AutoFocus(const std::vector<engine::SceneObject*>& objects);

    // Largest half-extent (m) of the box around the render bounds under the object; the collider
    // bounds when it has no renderers; 0 for nothing.
    static float SizeOf(const engine::SceneObject& object);
    // Field of view of the garage view for a car of size b (m), kept in the garage limits.
    static float GarageFieldOfView(float b);
    // Rest of the chase placement: the chase field of view at a speed (km/h).
    float ChaseFieldOfView(float kmh) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    void ResetModeState();
    void SetupForNewMode();
    void OrbitInput();
    void OrbitReset();
    // Adds degrees of orbit yaw and pitch from a drag.
    void Orbit(float yaw, float pitch);
    void PlaceChase();
    void PlaceHood();
    void PlaceTop();
    void ParentTo(engine::Transform* mount);
    bool OccluderBetween(const engine::Vector3& from, const engine::Vector3& to, engine::RaycastHit* hitOut) const;
    engine::Routine FocusRoutine(float size);
    engine::Routine GarageFovRoutine();

    engine::RoutineHandle focusRoutine_{};
    std::vector<engine::ListenerId> listeners_;
};

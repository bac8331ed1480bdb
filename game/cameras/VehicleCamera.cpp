/*
 * Drives the player's camera rig through the views of CameraMode. Calls that change the view
 * mostly just set cameraMode; LateUpdate places the rig for it and, when it differs from
 * lastCameraMode, runs SetupForNewMode to reset state, reparent and choose a field of view.
 * FixedUpdate feeds it acceleration and occlusion, Update eases the lens towards targetFieldOfView
 * and reads orbit input, and hits and drags add offsets that the chase view uses. The rig's root
 * carries the view, while the pivot below it carries hit shake and the top view's distance.
 */
#include "game/cameras/VehicleCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/PointerEventData.h"
#include "packages/carkit/CarCollisionReporter.h"
#include "packages/carkit/CarKitInputManager.h"
#include "packages/carkit/CarKitSceneManager.h"
#include "packages/carkit/CinematicCamera.h"
#include "packages/carkit/FixedCamera.h"
#include "packages/carkit/HoodCamera.h"
#include "packages/carkit/WheelCamera.h"
#include "packages/vehicle/VehicleController.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Transform;
using engine::Vector3;

ENGINE_REGISTER(VehicleCamera) {
    t.Field("isRendering", &VehicleCamera::isRendering);
    t.Field("actualCamera", &VehicleCamera::actualCamera);
    t.Field("pivot", &VehicleCamera::pivot);
    t.Field("cameraMode", &VehicleCamera::cameraMode);
    t.Field("TPSLockX", &VehicleCamera::TPSLockX);
    t.Field("TPSLockY", &VehicleCamera::TPSLockY);
    t.Field("TPSLockZ", &VehicleCamera::TPSLockZ);
    t.Field("TPSFreeFall", &VehicleCamera::TPSFreeFall);
    t.Field("TPSDynamic", &VehicleCamera::TPSDynamic);
    t.Field("useTopCameraMode", &VehicleCamera::useTopCameraMode);
    t.Field("useHoodCameraMode", &VehicleCamera::useHoodCameraMode);
    t.Field("useOrbitInTPSCameraMode", &VehicleCamera::useOrbitInTPSCameraMode);
    t.Field("useOrbitInHoodCameraMode", &VehicleCamera::useOrbitInHoodCameraMode);
    t.Field("useWheelCameraMode", &VehicleCamera::useWheelCameraMode);
    t.Field("useFixedCameraMode", &VehicleCamera::useFixedCameraMode);
    t.Field("useCinematicCameraMode", &VehicleCamera::useCinematicCameraMode);
    t.Field("useOrthoForTopCamera", &VehicleCamera::useOrthoForTopCamera);
    t.Field("useOcclusion", &VehicleCamera::useOcclusion);
    t.Field("occlusionLayerMask", &VehicleCamera::occlusionLayerMask);
    t.Field("useAutoChangeCamera", &VehicleCamera::useAutoChangeCamera);
    t.Field("topCameraAngle", &VehicleCamera::topCameraAngle);
    t.Field("topCameraDistance", &VehicleCamera::topCameraDistance);
    t.Field("maximumZDistanceOffset", &VehicleCamera::maximumZDistanceOffset);
    t.Field("TPSDistance", &VehicleCamera::TPSDistance);
    t.Field("TPSHeight", &VehicleCamera::TPSHeight);
    t.Field("TPSRotationDamping", &VehicleCamera::TPSRotationDamping);
    t.Field("TPSTiltMaximum", &VehicleCamera::TPSTiltMaximum);
    t.Field("TPSTiltMultiplier", &VehicleCamera::TPSTiltMultiplier);
    t.Field("TPSYaw", &VehicleCamera::TPSYaw);
    t.Field("TPSPitch", &VehicleCamera::TPSPitch);
    t.Field("TPSAutoFocus", &VehicleCamera::TPSAutoFocus);
    t.Field("TPSAutoReverse", &VehicleCamera::TPSAutoReverse);
    t.Field("TPSCollision", &VehicleCamera::TPSCollision);
    t.Field("TPSOffset", &VehicleCamera::TPSOffset);
    t.Field("targetFieldOfView", &VehicleCamera::targetFieldOfView);
    t.Field("TPSMinimumFOV", &VehicleCamera::TPSMinimumFOV);
    t.Field("TPSMaximumFOV", &VehicleCamera::TPSMaximumFOV);
    t.Field("hoodCameraFOV", &VehicleCamera::hoodCameraFOV);
    t.Field("wheelCameraFOV", &VehicleCamera::wheelCameraFOV);
    t.Field("minimumOrtSize", &VehicleCamera::minimumOrtSize);
    t.Field("maximumOrtSize", &VehicleCamera::maximumOrtSize);
    t.Field("minOrbitY", &VehicleCamera::minOrbitY);
    t.Field("maxOrbitY", &VehicleCamera::maxOrbitY);
    t.Field("orbitXSpeed", &VehicleCamera::orbitXSpeed);
    t.Field("orbitYSpeed", &VehicleCamera::orbitYSpeed);
    t.Field("orbitSmooth", &VehicleCamera::orbitSmooth);
    t.Field("orbitReset", &VehicleCamera::orbitReset);
}

namespace {

// The kit's scene manager keeps the rig that announced itself last.
[[maybe_unused]] const bool g_announce = [] {
    VehicleCamera::OnCameraSpawned.AddListener([](engine::SceneObject* rig) { carkit::CarKitSceneManager::SetActivePlayerCamera(rig); });
    return true;
}();

// Euler angle in degrees as read back ([0, 360)) turned into (-180, 180].
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// An all-zero quaternion is no rotation; PlaceChase takes it as not set yet and uses identity.
bool IsZero(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0; }

} // namespace

// --- Life ---

void VehicleCamera::Awake() {
    actualCamera = gameObject()->GetComponentInChildren<engine::Camera>(true);
    // The pivot lies between the rig and its camera, so shake can move the picture without
    // disturbing the root's pose. A camera on a child object is moved below it; a camera on the
    // rig itself stays there.
    if (!pivot) {
        Transform* p = transform()->Find("Pivot");
        pivot = p ? p->gameObject() : engine::SceneObject::Create("Pivot", transform());
        pivot->transform()->SetParent(transform(), false);
        pivot->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
        if (engine::Camera* cam = actualCamera.get())
            if (cam->transform() != transform() && cam->transform()->parent() != pivot->transform())
                cam->transform()->SetParent(pivot->transform(), true);
    }
}

void VehicleCamera::OnEnable() {
    // State is reset before the rig is announced, so listeners meet it at rest.
    ResetModeState();
    OnCameraSpawned.Invoke(gameObject());
    carkit::CarKitInputManager::Get();
    // The callbacks capture this and are registered with it as owner, which is the key OnDisable
    // removes them by. They must not outlive the rig.
    listeners_.push_back(carkit::CarCollisionReporter::OnPlayerCollision.AddListener(
        [this](vehicle::VehicleController*, const engine::Collision& c) { Collision(c); }, this));
    listeners_.push_back(carkit::CarKitInputManager::OnChangeCamera.AddListener([this] { ChangeCamera(); }, this));
    listeners_.push_back(carkit::CarKitInputManager::OnLookBack.AddListener([this](bool back) { lookBackNow = back; }, this));
}

void VehicleCamera::OnDisable() {
    carkit::CarCollisionReporter::OnPlayerCollision.RemoveListeners(this);
    carkit::CarKitInputManager::OnChangeCamera.RemoveListeners(this);
    carkit::CarKitInputManager::OnLookBack.RemoveListeners(this);
    listeners_.clear();
}

// --- Target ---

void VehicleCamera::SetTarget(vehicle::VehicleController* vehicle) {
    // A fresh CameraTarget also drops the mounts cached for the earlier vehicle.
    cameraTarget = CameraTarget(vehicle);
    if (TPSAutoFocus) AutoFocus();
    SetupForNewMode();
    // The chase view starts from the car's own heading instead of swinging round from the previous
    // target's.
    if (vehicle) TPSLastRotation = vehicle->transform()->rotation();
}

void VehicleCamera::RemoveTarget() {
    // Lets go of any mount on the car first, so the rig does not share the car's fate. With no
    // vehicle, LateUpdate and FixedUpdate return early.
    transform()->SetParent(nullptr);
    cameraTarget.playerVehicle.Reset();
}

carkit::HoodCamera* VehicleCamera::GetHood() { return cameraTarget.HoodCamera(); }
void VehicleCamera::SetHoodCamera(carkit::HoodCamera* mount) { cameraTarget.SetHoodCamera(mount); }

void VehicleCamera::ResetHood() {
    if (carkit::HoodCamera* hood = cameraTarget.HoodCamera()) {
        // The rig may hang on the mount: let go before it goes.
        if (transform()->IsChildOf(*hood->transform())) transform()->SetParent(nullptr);
        engine::SceneObject::Destroy(hood);
    }
    // Clears the cache so that a new mount can be found, then sets the current mode up again,
    // which in FPS hangs the rig on that mount.
    cameraTarget.SetHoodCamera(nullptr);
    SetupForNewMode();
}

void VehicleCamera::UpdateHood() { SetupForNewMode(); }

void VehicleCamera::LoadCam() {
    // Takes back the angles OrbitReset last recorded, for instance after ResetModeState has zeroed
    // the orbit.
    orbitX = oldOrbitX;
    orbitY = oldOrbitY;
}

// Only the flag changes here; Update switches the camera object on or off to match.
void VehicleCamera::ToggleCamera(bool rendering) { isRendering = rendering; }

// --- Modes ---

void VehicleCamera::ChangeCamera() {
    // Steps through six slots and stops at the first view that is enabled and has its mount or
    // rig. From slot 2 with no fixed or cinematic rig, slots 3 and 4 are passed over and 5 gives
    // TOP if allowed. The loop ends because slot 0, TPS, always takes. FLY, GAMEOVER and GARAGE
    // are not in the cycle.
    for (;;) {
        cameraSwitchCount = cameraSwitchCount + 1 >= 6 ? 0 : cameraSwitchCount + 1;
        switch (cameraSwitchCount) {
        case 0: cameraMode = CameraMode::TPS; return;
        case 1:
            if (useHoodCameraMode && cameraTarget.HoodCamera()) { cameraMode = CameraMode::FPS; return; }
            break;
        case 2:
            if (useWheelCameraMode && cameraTarget.WheelCamera()) { cameraMode = CameraMode::WHEEL; return; }
            break;
        case 3:
            if (useFixedCameraMode && carkit::FixedCamera::Instance) { cameraMode = CameraMode::FIXED; return; }
            break;
        case 4:
            if (useCinematicCameraMode && carkit::CinematicCamera::Instance) { cameraMode = CameraMode::CINEMATIC; return; }
            break;
        default:
            if (useTopCameraMode) { cameraMode = CameraMode::TOP; return; }
            break;
        }
    }
}

void VehicleCamera::ChangeCamera(int mode) {
    // Covers every mode, including those outside the cycle. cameraSwitchCount stays as it was, so
    // the next ChangeCamera() goes on from the slot it last reached.
    if (mode < 0 || mode > static_cast<int>(CameraMode::GARAGE)) {
        engine::Log::Warning("VehicleCamera: no camera mode ", mode);
        return;
    }
    cameraMode = static_cast<CameraMode>(mode);
}

void VehicleCamera::ResetCameraToTps() {
    // Any count of 5 or more makes the next step wrap to slot 0, which is TPS.
    cameraSwitchCount = 10;
    ChangeCamera();
}

void VehicleCamera::ResetOrbit() {
    orbitX = 0;
    // Level pitch, or the lowest allowed one if that is above level: a minimum of 5 gives 5, one
    // of -20 gives 0.
    orbitY = minOrbitY > 0 ? minOrbitY : 0;
}

// Brings shake, tilt, orbit, timers and motion history to rest, so nothing from one view carries
// over into the next. It leaves TPSLastRotation alone, which lets the chase view resume from its
// last heading.
void VehicleCamera::ResetModeState() {
    TPSTiltAngle = 0;
    collisionPos = Vector3::zero();
    collisionRot = Quaternion::identity();
    collisionDirection = Vector3::zero();
    if (engine::Camera* cam = actualCamera.get()) {
        cam->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
        cam->orthographic = false;
    }
    if (engine::SceneObject* p = pivot.get()) p->transform()->SetLocalPositionAndRotation(collisionPos, collisionRot);
    // FixedUpdate only ever sets this flag; it is cleared here and in the FIXED case of
    // LateUpdate.
    occluded = false;
    lookBackNow = false;
    orbitResetTimer = 0;
    orbitX = 0;
    orbitY = 0;
    autoChangeCameraTimer = 0;
    direction = 1;
    acceleration = Vector3::zero();
    lastVelocity = Vector3::zero();
    targetPosition = Vector3::zero();
}

void VehicleCamera::ParentTo(Transform* mount) {
    transform()->SetParent(mount, true);
    // Zeroing the local pose after parenting puts the rig exactly on the mount, wherever it was
    // before.
    transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
}

void VehicleCamera::SetupForNewMode() {
    ResetModeState();
    // Tracking is off in every view; the FIXED case below turns it on again.
    if (carkit::FixedCamera* fixed = carkit::FixedCamera::Instance.get()) fixed->canTrackNow = false;
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    switch (cameraMode) {
    case CameraMode::TPS:
        // PlaceChase writes world poses, so the rig must not hang on a moving parent.
        transform()->SetParent(nullptr);
        targetFieldOfView = TPSMinimumFOV;
        break;
    case CameraMode::FPS:
        // Without a mount the rig keeps its parent and only the field of view changes.
        if (carkit::HoodCamera* hood = cameraTarget.HoodCamera()) {
            ParentTo(hood->transform());
            hood->FixShake();
        }
        targetFieldOfView = hoodCameraFOV;
        break;
    case CameraMode::WHEEL:
        if (carkit::WheelCamera* wheel = cameraTarget.WheelCamera()) ParentTo(wheel->transform());
        targetFieldOfView = wheelCameraFOV;
        break;
    case CameraMode::FIXED:
        if (carkit::FixedCamera* fixed = carkit::FixedCamera::Instance.get()) {
            ParentTo(fixed->transform());
            fixed->canTrackNow = true;
            fixed->ChangePosition();
        }
        targetFieldOfView = 60;
        break;
    case CameraMode::CINEMATIC:
        if (carkit::CinematicCamera* cine = carkit::CinematicCamera::Instance.get())
            if (engine::SceneObject* p = cine->pivot.get()) ParentTo(p->transform());
        targetFieldOfView = 30;
        break;
    case CameraMode::TOP:
        transform()->SetParent(nullptr);
        // In this view targetFieldOfView also serves as the orthographic size, which Update and
        // PlaceTop both read from it.
        targetFieldOfView = minimumOrtSize;
        if (engine::SceneObject* p = pivot.get()) p->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
        if (v) {
            targetPosition = v->transform()->position() + v->transform()->forward() * topCameraDistanceOffset;
            transform()->SetPosition(v->transform()->position());
        }
        break;
    case CameraMode::FLY:
    // The rig's parent is left alone, since other components place it in these modes.
    case CameraMode::GAMEOVER: targetFieldOfView = 60; break;
    // The field of view depends on the car's size, which the routine measures a little later.
    case CameraMode::GARAGE: StartRoutine(GarageFovRoutine()); break;
    }
}

// --- Per frame ---

void VehicleCamera::Update() {
    // Unscaled, so the delay in OrbitInput also runs out while the game is paused.
    timeSinceSpawn += Time::unscaledDeltaTime();
    // FixedUpdate's acceleration jumps from step to step; smoothing it over about 0.3 s keeps the
    // chase view's sway soft.
    acceleration_Smoothed = Vector3::SmoothDamp(acceleration_Smoothed, acceleration, accelerationVelocity, 0.3f,
                                                 std::numeric_limits<float>::infinity(), Time::deltaTime());
    engine::Camera* cam = actualCamera.get();
    if (!isRendering) {
        if (cam && cam->gameObject()->activeSelf()) cam->gameObject()->SetActive(false);
        return;
    }
    if (cam) {
        if (!cam->gameObject()->activeSelf()) cam->gameObject()->SetActive(true);
        // Closes part of the gap each frame: at 60 frames per second about a twelfth, so changes
        // of view zoom smoothly.
        if (cam->orthographic) cam->orthographicSize = Mathf::Lerp(cam->orthographicSize, targetFieldOfView, Time::deltaTime() * 5);
        else cam->fieldOfView = Mathf::Lerp(cam->fieldOfView, targetFieldOfView, Time::deltaTime() * 5);
    }
    if (cameraTarget.playerVehicle) OrbitInput();
}

void VehicleCamera::OrbitInput() {
    // Input in the rig's first second is ignored.
    if (timeSinceSpawn < 1) return;
    const carkit::DriverInputs& in = carkit::CarKitInputManager::GetInputs();
    // On desktop the view turns only while mouse button 1 is held; on mobile input always counts.
    isGetInputs = engine::Application::isMobilePlatform() || engine::Input::GetMouseButton(1);
    if (isGetInputs) {
        orbitX += in.orbitX;
        orbitY -= in.orbitY;
    }
    orbitY = Mathf::Clamp(orbitY, minOrbitY, maxOrbitY);
    const float t = Time::unscaledDeltaTime() * orbitSmooth;
    // The smoothed angles serve the hood view; the chase view uses orbitX and orbitY directly.
    // Unscaled time keeps the smoothing going while paused.
    orbitX_Smoothed = Mathf::Lerp(orbitX_Smoothed, orbitX, t);
    orbitY_Smoothed = Mathf::Lerp(orbitY_Smoothed, orbitY, t);
}

void VehicleCamera::LateUpdate() {
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    // Without an active vehicle a change of mode waits here: its setup runs on the first frame
    // that has one, or in SetTarget.
    if (!v || !v->gameObject()->activeInHierarchy()) return;
    switch (cameraMode) {
    case CameraMode::TPS:
        if (useOrbitInTPSCameraMode) OrbitReset();
        PlaceChase();
        break;
    case CameraMode::FPS:
        if (useOrbitInHoodCameraMode) OrbitReset();
        PlaceHood();
        break;
    case CameraMode::WHEEL:
        // A blocked wheel view falls back to the chase view, and the check after the switch sets
        // that up in the same frame.
        if (useOcclusion && occluded) cameraMode = CameraMode::TPS;
        break;
    case CameraMode::FIXED:
        if (carkit::FixedCamera* fixed = carkit::FixedCamera::Instance.get()) {
            // The fixed rig has to stand in the world by itself, so it is detached from any
            // parent.
            if (fixed->transform()->parent()) fixed->transform()->SetParent(nullptr);
            // Here a blocked view makes the rig pick another spot instead of leaving the mode.
            if (useOcclusion && occluded) {
                fixed->ChangePosition();
                occluded = false;
            }
        }
        break;
    case CameraMode::CINEMATIC:
        if (carkit::CinematicCamera* cine = carkit::CinematicCamera::Instance.get()) {
            if (cine->transform()->parent()) cine->transform()->SetParent(nullptr);
            // The cinematic rig controls the zoom, so its value is copied every frame.
            targetFieldOfView = cine->targetFOV;
        }
        if (useOcclusion && occluded) cameraMode = CameraMode::TPS;
        break;
    case CameraMode::TOP: PlaceTop(); break;
    case CameraMode::FLY:
    case CameraMode::GAMEOVER:
    case CameraMode::GARAGE: break;
    }
    // Compared after the switch, so that a fallback chosen there is caught too.
    if (cameraMode != lastCameraMode) SetupForNewMode();
    lastCameraMode = cameraMode;
    if (useAutoChangeCamera) {
        autoChangeCameraTimer += Time::unscaledDeltaTime();
        if (autoChangeCameraTimer >= 10) {
            autoChangeCameraTimer = 0;
            // lastCameraMode is already stored, so the new view is set up in the next LateUpdate.
            ChangeCamera();
        }
    }
}

void VehicleCamera::OrbitReset() {
    const float dt = Time::unscaledDeltaTime();
    // A change since the last frame means the player is turning the view, which restarts the
    // two-second wait.
    if (orbitX != oldOrbitX) {
        oldOrbitX = orbitX;
        orbitResetTimer = 2;
    }
    if (orbitY != oldOrbitY) {
        oldOrbitY = orbitY;
        orbitResetTimer = 2 - dt;
    } else if (orbitResetTimer > 0) {
        orbitResetTimer -= dt;
    }
    // At 25 km/h or more, with the orbit untouched for two seconds, the view returns behind the
    // car. Zero angles tell PlaceChase to follow the car again; a positive minOrbitY is kept as
    // the pitch.
    if (orbitReset && cameraTarget.Speed() >= 25 && orbitResetTimer <= 0) {
        orbitX = 0;
        orbitY = minOrbitY >= 0 ? minOrbitY : 0;
    }
}

void VehicleCamera::PlaceHood() {
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    // Only the rotation is set, because the position comes from the mount the rig is parented to.
    Quaternion rot = v->transform()->rotation();
    if (useOrbitInHoodCameraMode) rot = rot * Quaternion::Euler(orbitY_Smoothed, orbitX_Smoothed, 0);
    transform()->SetRotation(rot);
    cachedRot = rot;
}

void VehicleCamera::PlaceTop() {
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    if (engine::Camera* cam = actualCamera.get()) cam->orthographic = useOrthoForTopCamera;
    // Grows from 0 at rest to 1 at 100 km/h. At 50 km/h the view leads the car by half of
    // maximumZDistanceOffset and its size lies midway between minimum and maximum.
    const float s = std::min(std::fabs(cameraTarget.Speed()) / 100.0f, 1.0f);
    topCameraDistanceOffset = maximumZDistanceOffset * s;
    targetFieldOfView = minimumOrtSize + (maximumOrtSize - minimumOrtSize) * s;
    // The orthographic size is set at once, while a perspective camera's field of view is eased in
    // Update.
    if (engine::Camera* cam = actualCamera.get()) cam->orthographicSize = targetFieldOfView;
    targetPosition = v->transform()->position() + v->transform()->forward() * topCameraDistanceOffset;
    transform()->SetPositionAndRotation(targetPosition, Quaternion::Euler(topCameraAngle));
    // The root stays at the point looked at and the pivot backs away from it, so the distance
    // follows the view angle.
    if (engine::SceneObject* p = pivot.get()) p->transform()->SetLocalPosition({0, 0, -topCameraDistance});
}

bool VehicleCamera::OccluderBetween(const Vector3& from, const Vector3& to, engine::RaycastHit* hitOut) const {
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    // Points that nearly coincide give no usable ray direction.
    if (!v || (to - from).magnitude() < 1e-3f) return false;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(from, to - from, (to - from).magnitude(), occlusionLayerMask)) {
        engine::Collider* c = hit.collider.get();
        // Triggers do not block the view, nor do the car's own colliders, which a ray from its
        // centre would otherwise hit.
        if (!c || c->isTrigger() || c->transform()->IsChildOf(*v->transform())) continue;
        if (hitOut) *hitOut = hit;
        return true;
    }
    return false;
}

void VehicleCamera::PlaceChase() {
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    Transform* car = v->transform();
    Transform* root = transform();
    const float realDt = Time::unscaledDeltaTime();

    // Starts from the rotation saved before pitch, yaw and tilt were added; starting from the
    // final one would add them again every frame.
    root->SetRotation(IsZero(TPSLastRotation) ? Quaternion::identity() : TPSLastRotation);
    direction = TPSAutoReverse && v->SpeedSigned() < -5 ? -1 : 1;
    // Looking back while the view is reversed flips it again, to 1, so the camera faces the car's
    // front direction.
    if (lookBackNow) direction = -direction;
    const Vector3 look = Quaternion::LookRotation(car->forward() * static_cast<float>(direction), Vector3::up()).eulerAngles();
    const Vector3 current = root->eulerAngles();
    // A locked axis follows the car and an unlocked pitch or yaw keeps its angle; an unlocked roll
    // goes to 0.
    const Vector3 target(TPSLockX ? look.x : current.x, TPSLockY ? look.y : current.y, TPSLockZ ? car->eulerAngles().z : 0);
    float rate = TPSRotationDamping;
    // In the air a rate of 0 makes the Slerp keep the rotation, so a tumbling car does not spin
    // the view.
    if (TPSFreeFall && Time::time() >= 1 && !v->IsGrounded()) rate = 0;
    root->SetRotation(Quaternion::Slerp(root->rotation(), Quaternion::Euler(target), rate * 10 * realDt));

    if (useOrbitInTPSCameraMode && (orbitX != 0 || orbitY != 0)) {
        Vector3 e = root->eulerAngles();
        // A nonzero orbit angle replaces the followed one on its own axis, as a world angle. Zero
        // means no orbit, so the other axis can go on following the car.
        if (orbitX != 0) e.y = orbitX;
        if (orbitY != 0) e.x = orbitY;
        e.z = 0;
        root->SetRotation(Quaternion::Euler(e));
    }

    Vector3 pos = car->position() + car->rotation() * TPSOffset;
    // Back along the camera's view but up along the world's axis, so the height does not change
    // with pitch.
    pos = pos - root->forward() * TPSDistance;
    pos = pos + Vector3::up() * TPSHeight;
    // The acceleration is in the car's space, so it is turned into the world's. A smoothed 10
    // forward drops the camera back by 0.5.
    if (TPSDynamic) pos = pos - car->rotation() * (acceleration_Smoothed / 20.0f);
    if (useOcclusion) {
        engine::RaycastHit hit;
        // Moves the camera to the obstacle, 0.2 off its surface so that it does not sit in the
        // wall.
        if (OccluderBetween(car->position(), pos, &hit)) pos = hit.point + hit.normal * 0.2f;
    }
    root->SetPosition(pos);

    // The hit offset fades only while game time runs, so a pause holds it.
    if (Time::deltaTime() != 0) {
        collisionPos = Vector3::Lerp(collisionPos, Vector3::zero(), realDt * 5);
        collisionRot = Quaternion::Lerp(collisionRot, Quaternion::identity(), realDt * 5);
    }
    if (engine::SceneObject* p = pivot.get()) {
        Transform* pt = p->transform();
        // The pivot chases the fading offset, so a hit is felt as a quick push and a soft return.
        pt->SetLocalPositionAndRotation(Vector3::Lerp(pt->localPosition(), collisionPos, realDt * 10),
                                        Quaternion::Lerp(pt->localRotation(), collisionRot, realDt * 10));
    }
    // Saved before the tilt below, for the start of the next frame.
    TPSLastRotation = root->rotation();

    Vector3 velocity = v->Velocity();
    if (engine::Rigidbody* body = v->vehicleRigidbody.get()) velocity = body->velocity();
    const float lateral = Mathf::Clamp(Vector3::Dot(velocity, car->right()), -10.0f, 10.0f);
    // Sideways speed is capped at 10, so the roll reaches at most 0.4 of TPSTiltMaximum times the
    // multiplier.
    TPSTiltAngle = TPSTiltMultiplier * TPSTiltMaximum * lateral * 0.04f;
    root->SetRotation(root->rotation() * Quaternion::Euler(TPSPitch, 0, TPSYaw + TPSTiltAngle));
    targetFieldOfView = ChaseFieldOfView(cameraTarget.Speed());
}

float VehicleCamera::ChaseFieldOfView(float kmh) const {
    // Widens evenly with speed: midway at 75 km/h, the maximum from 150 on. The absolute value
    // makes reversing count too.
    return TPSMinimumFOV + (TPSMaximumFOV - TPSMinimumFOV) * std::min(std::fabs(kmh) / 150.0f, 1.0f);
}

void VehicleCamera::FixedUpdate() {
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    if (!v || !v->gameObject()->activeInHierarchy()) return;
    // Tested in every mode, but WHEEL, FIXED and CINEMATIC are the views that act on the flag; the
    // chase view casts its own ray.
    if (useOcclusion && OccluderBetween(v->transform()->position(), transform()->position(), nullptr)) occluded = true;
    const Vector3 u = v->LocalVelocity();
    const float step = Time::fixedDeltaTime();
    // Change of the car's local velocity over one physics step; a zero step gives no acceleration.
    acceleration = step > 0 ? (u - lastVelocity) / step : Vector3::zero();
    lastVelocity = u;
    // Only the forward part is kept. Gaining 0.4 in a step of 0.02 s is 20, which is cut to 10.
    acceleration = Vector3(0, 0, Mathf::Clamp(acceleration.z, -10.0f, 10.0f));
}

// --- Input and hits ---

void VehicleCamera::OnDrag(const engine::PointerEventData& pointer) {
    // Pitch is negated, so an upward drag lowers the angle. At a speed of 50, a drag of 100 turns
    // the view by 5 degrees.
    Orbit(pointer.delta.x * orbitXSpeed / 1000.0f, -pointer.delta.y * orbitYSpeed / 1000.0f);
}

void VehicleCamera::OnDrag(float x, float y) { Orbit(orbitXSpeed * x / 10.0f, -orbitYSpeed * y / 10.0f); }

void VehicleCamera::Orbit(float yaw, float pitch) {
    // In the chase view a drag starts from the view as it is.
    if (cameraMode == CameraMode::TPS) {
        const Vector3 e = transform()->eulerAngles();
        // A zero angle means the view was following the car, so the orbit takes over its current
        // angle. Signed keeps the pitch clamp right: 350 becomes -10 instead of being cut to
        // maxOrbitY.
        if (orbitX == 0) orbitX = Signed(e.y);
        if (orbitY == 0) orbitY = Signed(e.x);
    }
    orbitX += yaw;
    orbitY = Mathf::Clamp(orbitY + pitch, minOrbitY, maxOrbitY);
    // Restarts the wait before OrbitReset may take the view back.
    orbitResetTimer = 2;
}

void VehicleCamera::Collision(const engine::Collision& collision) {
    // Shake belongs to the chase view, the one that applies collisionPos and collisionRot.
    if (!enabled() || !isRendering || cameraMode != CameraMode::TPS || !TPSCollision) return;
    if (collision.contacts.empty()) return;
    const Vector3 n = collision.contacts.front().normal;
    // The closer the contact normal is to the rig's up axis, the less the hit counts: a landing
    // nearly vanishes while a wall keeps full strength.
    const Vector3 v = collision.relativeVelocity * (1 - std::fabs(Vector3::Dot(transform()->up(), n)));
    const float len = v.magnitude();
    const Vector3 unit = len > 0.00001f ? v / len : Vector3::zero();
    // Measures the speed into the surface, so scraping along a wall below 5 does not shake. A
    // zero-length hit has a zero unit vector and ends here as well.
    if (len * std::fabs(Vector3::Dot(n, unit)) < 5) return;
    collisionDirection = transform()->InverseTransformDirection(v) / 30.0f;
    // Hits add up in position, while the rotation below is replaced. A strength of 15 gives a
    // direction of 0.5 and a push of 2.5.
    collisionPos -= collisionDirection * 5;
    collisionRot = Quaternion::Euler(-10 * collisionDirection.z, -10 * collisionDirection.y, -10 * collisionDirection.x);
    const float fov = actualCamera ? actualCamera->fieldOfView : targetFieldOfView;
    // Narrows the view by up to 15 degrees from what is shown now; the next PlaceChase sets the
    // target by speed again.
    targetFieldOfView = fov - std::min(collision.relativeVelocity.magnitude(), 15.0f);
}

// --- Size fit ---

float VehicleCamera::SizeOf(const engine::SceneObject& object) {
    bool any = false;
    engine::Bounds box{};
    for (engine::Renderer* r : object.GetComponentsInChildren<engine::Renderer>()) {
        const engine::Bounds b = r->bounds();
        // The first box is taken as it is, because growing the default one would also take in the
        // origin.
        if (!any) box = b;
        else box.Encapsulate(b);
        any = true;
    }
    // A car without a body picture yet: its colliders give the size.
    if (!any)
        for (engine::Collider* c : object.GetComponentsInChildren<engine::Collider>()) {
            if (c->isTrigger()) continue;
            const engine::Bounds b = c->bounds();
            if (!any) box = b;
            else box.Encapsulate(b);
            any = true;
        }
    if (!any) return 0;
    // The largest half-dimension stands for the size: extents of 1, 0.7 and 2.2 give 2.2.
    return std::max({box.extents.x, box.extents.y, box.extents.z});
}

float VehicleCamera::GarageFieldOfView(float b) {
    // A size of 2 gives about 45 degrees and each further unit adds 10, so 3 gives about 55,
    // before the limits apply.
    return Mathf::Clamp(45 + 15 * (b * 0.6666667f - 1.3333334f), kGarageMinFOV, kGarageMaxFOV);
}

void VehicleCamera::AutoFocus() {
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    if (!v) return;
    AutoFocus({v->gameObject()});
}

void VehicleCamera::AutoFocus(const std::vector<engine::SceneObject*>& objects) {
    float size = 0;
    // Sizes are added up, so several objects in a row, such as a car and what it tows, move the
    // camera further back.
    for (engine::SceneObject* o : objects)
        if (o) size += SizeOf(*o);
    // With nothing to measure, the present distance and height stay.
    if (size <= 0) return;
    // One fit at a time: a fit for an earlier car would pull the distance back to its size.
    if (focusRoutine_.valid()) StopRoutine(focusRoutine_);
    focusRoutine_ = StartRoutine(FocusRoutine(size));
}

engine::Routine VehicleCamera::FocusRoutine(float size) {
    float elapsed = 0;
    while (elapsed < 3) {
        const float dt = Time::unscaledDeltaTime();
        // Eases towards a distance in proportion to the size: 2.2 gives 6.16 back and 1.43 up.
        // PlaceChase reads both fields every frame, so the view glides out or in.
        TPSDistance = Mathf::Lerp(TPSDistance, size * 2.8f, dt * 2);
        TPSHeight = Mathf::Lerp(TPSHeight, size * 0.65f, dt * 2);
        co_await engine::NextFrame{};
        elapsed += Time::unscaledDeltaTime();
    }
    // Easing only approaches its goal, so the exact values are set after three seconds.
    TPSDistance = size * 2.8f;
    TPSHeight = size * 0.65f;
    // Marks the fit as finished, so AutoFocus does not try to stop a routine that has ended.
    focusRoutine_ = {};
}

engine::Routine VehicleCamera::GarageFovRoutine() {
    // Waits for the next frame and a physics step before measuring the car's bounds.
    co_await engine::NextFrame{};
    co_await engine::WaitForFixedUpdate{};
    // The vehicle is read after the wait, since it may have been changed or removed meanwhile.
    vehicle::VehicleController* v = cameraTarget.playerVehicle.get();
    if (v) targetFieldOfView = GarageFieldOfView(SizeOf(*v->gameObject()));
}

/*
 * Runs a chain of camera moves around the car, each tween's completion starting the next.
 * StartCamera hangs the player camera's rig beside the first view, ShowSlow glides it towards the
 * view's end pose, and NextView hops to another start pose and calls ShowSlow again. Update keeps
 * this object on the car, cuts a blocked view short and applies the drag. EndCamera breaks the
 * chain through isOn and hands the rig back to its old parent.
 */
#include "game/modes/MissionsCinematicCamera.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Application.h"
#include "engine/tween/Tweener.h"
#include "game/modes/MissionFlow.h"
#include "packages/vehicle/VehicleController.h"

using engine::Ref;
using engine::Transform;
using engine::Tweener;
using engine::Vector3;

ENGINE_REGISTER(MissionsCinematicCamera) {
    t.Field("isOn", &MissionsCinematicCamera::isOn);
    t.Field("currentView", &MissionsCinematicCamera::currentView);
    t.Field("cameraLerpDuration", &MissionsCinematicCamera::cameraLerpDuration);
    t.Field("cameraSwitchTime", &MissionsCinematicCamera::cameraSwitchTime);
    t.Field("cameraFrom", &MissionsCinematicCamera::cameraFrom);
    t.Field("cameraTo", &MissionsCinematicCamera::cameraTo);
    t.Field("pivot", &MissionsCinematicCamera::pivot);
    t.Field("rootX", &MissionsCinematicCamera::rootX);
    t.Field("Sensitivity", &MissionsCinematicCamera::Sensitivity);
    t.Field("Turn", &MissionsCinematicCamera::Turn);
    t.Field("yMinLimit", &MissionsCinematicCamera::yMinLimit);
    t.Field("yMaxLimit", &MissionsCinematicCamera::yMaxLimit);
}

namespace {
// Null for an index outside the list as well as for an empty entry, so cameraTo may be shorter
// than cameraFrom.
Transform* At(const std::vector<Ref<Transform>>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)].get() : nullptr;
}
} // namespace

void MissionsCinematicCamera::StartCamera() {
    isOn = true;
    theCar = vehicle::VehicleController::Active();
    currentView = 0;
    Transform* rig = MissionFlow::CameraRig(true);
    Transform* from = At(cameraFrom, 0);
    if (!rig || !from) return;
    // Kept before the rig moves under the views, since EndCamera needs it to put the rig back.
    rigParent_ = rig->parent();
    rig->SetPositionAndRotation(from->position(), from->rotation());
    // Later tweens work with local poses, so the rig must share a parent with every view pose it
    // moves to.
    rig->SetParent(from->parent(), true);
    StartRoutine(GlideNextFrame());
}

engine::Routine MissionsCinematicCamera::GlideNextFrame() {
    co_await engine::NextFrame();
    if (isOn) ShowSlow();
}

// Casts from the midpoint between car and p out to p, so only the half nearer the camera counts:
// with p 8 m from the car, the ray covers the outer 4 m. Triggers and the car's own colliders do
// not block.
bool MissionsCinematicCamera::Blocked(const Vector3& p) const {
    const vehicle::VehicleController* car = theCar.get();
    if (!car) return false;
    const Vector3 mid = (p + car->transform()->position()) * 0.5f;
    const Vector3 dir = p - mid;
    const float len = dir.magnitude();
    if (len < 1e-4f) return false;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(mid, dir / len, len)) {
        const engine::Collider* c = hit.collider.get();
        if (!c || c->isTrigger()) continue;
        if (c->transform()->IsChildOf(*car->transform())) continue;
        return true;
    }
    return false;
}

void MissionsCinematicCamera::NextView() {
    const int n = static_cast<int>(cameraFrom.size());
    if (n == 0) return;
    currentView = (currentView + 1) % n;
    // Skips up to four blocked views; after that the next one is taken untested, so the search
    // ends even when all are blocked.
    for (int tries = 0; tries < 4; ++tries) {
        Transform* from = At(cameraFrom, currentView);
        if (!from || !Blocked(from->position())) break;
        currentView = (currentView + 1) % n;
    }
    Transform* rig = MissionFlow::CameraRig(false);
    Transform* from = At(cameraFrom, currentView);
    if (!rig || !from) return;
    // Update can call this in mid-glide; the old tweens must not pull at the rig as well.
    Tweener::Kill(*rig->gameObject());
    Ref<MissionsCinematicCamera> self(this);
    Tweener::MoveLocal(*rig, from->localPosition(), cameraSwitchTime).SetEase(engine::Ease::Linear).OnComplete([self] {
        if (self && self->isOn) self->ShowSlow();
    });
    Tweener::RotateLocal(*rig, from->localRotation(), cameraSwitchTime);
}

void MissionsCinematicCamera::ShowSlow() {
    Transform* rig = MissionFlow::CameraRig(false);
    Transform* from = At(cameraFrom, currentView);
    Transform* to = At(cameraTo, currentView);
    if (!rig) return;
    Tweener::Kill(*rig->gameObject());
    if (from) rig->SetLocalRotation(from->localRotation());
    // Without an end pose no tween starts, so the camera rests here until Update finds the view
    // blocked.
    if (!to) return;
    Ref<MissionsCinematicCamera> self(this);
    Tweener::MoveLocal(*rig, to->localPosition(), cameraLerpDuration).SetUpdate(true).OnComplete([self] {
        if (self && self->isOn) self->NextView();
    });
    Tweener::RotateLocal(*rig, to->localRotation(), cameraLerpDuration);
}

void MissionsCinematicCamera::Update() {
    if (isOn && theCar) {
        transform()->SetPosition(theCar->transform()->position());
        if (Transform* rig = MissionFlow::CameraRig(false); rig && Blocked(rig->position())) NextView();
    }
    float dx = 0, dy = 0;
    if (engine::Application::isMobilePlatform()) {
        if (engine::Input::touchCount() > 0) {
            const auto d = engine::Input::GetTouch(0).deltaPosition;
            dx = d.x * Sensitivity / 5;
            dy = d.y * Sensitivity / 5;
        }
    } else if (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButton(1)) {
        dx = engine::Input::GetAxis("Mouse X") * Sensitivity;
        dy = engine::Input::GetAxis("Mouse Y") * Sensitivity;
    }
    Turn.x += dx;
    // std::clamp needs yMinLimit <= yMaxLimit. With the default limits Turn.y stays in -50..10,
    // and the halved, negated tilt below runs from 25 down to -5 degrees.
    Turn.y = std::clamp(Turn.y - dy, -yMaxLimit, -yMinLimit);
    if (pivot) pivot->SetLocalRotation(engine::Quaternion::Euler(0, Turn.x, 0));
    if (rootX) rootX->SetLocalRotation(engine::Quaternion::Euler(-0.5f * Turn.y, 0, 0));
}

void MissionsCinematicCamera::EndCamera() {
    // Cleared first, so that neither a waiting GlideNextFrame nor a tween callback restarts the
    // motion.
    isOn = false;
    if (Transform* rig = MissionFlow::CameraRig(false)) {
        Tweener::Kill(*rig->gameObject());
        rig->SetParent(rigParent_.get(), true);
    }
    MissionFlow::ResetCameraToTps();
}

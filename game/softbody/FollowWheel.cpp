/*
 * Makes a wheel follow a deforming node through a pivot between them. Awake puts a rider object on
 * the node at the wheel's place, a frame after Start the wheel is parented to newPivot, and
 * FollowYellow then moves the pivot so that the wheel goes along. Awake has to come first, since
 * until then yellowTarget is the bare node without the wheel's offset.
 */
#include "game/softbody/FollowWheel.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/LayerMask.h"
#include "game/vehicle_parts/DetachableWheel.h"
#include "packages/vehicle/WheelController.h"

using engine::Vector3;

ENGINE_REGISTER(FollowWheel) {
    t.Field("yellowTarget", &FollowWheel::yellowTarget);
    t.Field("lookAtYellow", &FollowWheel::lookAtYellow);
    t.Field("initTarget", &FollowWheel::initTarget);
    t.Field("newPivot", &FollowWheel::newPivot);
    t.Field("target", &FollowWheel::target);
    t.Field("lookAt", &FollowWheel::lookAt);
    t.Field("dir", &FollowWheel::dir);
    t.Field("whatToRotate", &FollowWheel::whatToRotate);
}

void FollowWheel::Awake() {
    engine::Transform* wheel = transform();
    if (engine::Transform* node = yellowTarget.get()) {
        initTarget = node->position();
        // The rider keeps the wheel's offset in the node's own frame, so a car placed turned
        // still finds its wheel where it is.
        engine::SceneObject* rider = engine::SceneObject::Create(gameObject()->name + "_OnNode", node);
        rider->transform()->SetLocalRotation(engine::Quaternion::identity());
        rider->transform()->SetLocalPosition(node->InverseTransformPoint(wheel->position()));
        // From here yellowTarget means the rider; with the node itself, FollowYellow would put the
        // pivot on the node's origin and not at the wheel.
        yellowTarget = rider->transform();
    }
    engine::SceneObject* aux = engine::SceneObject::Create(gameObject()->name + "_Rotate", wheel->parent());
    aux->transform()->SetLocalPosition(wheel->localPosition());
    whatToRotate = aux->transform();
    if (engine::Transform* pivot = newPivot.get()) pivot->SetLocalPosition(wheel->localPosition());
    if (auto* controller = GetComponent<vehicle::WheelController>()) {
        const int carBody = engine::LayerMask::NameToLayer("CarBody");
        // A negative layer must not reach the shift, which would be undefined. Bits already in the
        // mask stay set.
        if (carBody >= 0) controller->groundDetectionMask.value |= 1u << carBody;
    }
}

void FollowWheel::Start() { StartRoutine(HangOnPivot()); }

engine::Routine FollowWheel::HangOnPivot() {
    co_await engine::NextFrame();
    if (engine::Transform* pivot = newPivot.get()) transform()->SetParent(pivot, true);
    // The wheel's tear-off watch starts now that the wheel hangs on the pivot it measures.
    if (auto* tearOff = GetComponent<DetachableWheel>()) tearOff->SetEnabled(true);
}

void FollowWheel::FollowYellow() {
    // This is a plain method, not an engine callback, so the enabled state has to be tested here.
    if (!enabled()) return;
    engine::Transform* pivot = newPivot.get();
    const engine::Transform* rider = yellowTarget.get();
    if (!pivot || !rider) return;
    pivot->SetPosition(rider->position());
    if (const engine::Transform* aim = lookAtYellow.get()) {
        pivot->LookAt(*aim);
        Vector3 euler = pivot->localEulerAngles();
        // Drops the roll about the local z axis, so the aim sets just the other two angles.
        euler.z = 0;
        pivot->SetLocalEulerAngles(euler);
    }
}

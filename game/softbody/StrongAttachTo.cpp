/*
 * Waits in Update until the object has a bone follower, then ties the skin point which that
 * follower targets to a chosen node. A set postProcessJoint takes precedence and is handled at
 * once; otherwise transformTarget is handled by a routine that finishes a second later. The
 * component disables itself when its work is done.
 */
#include "game/softbody/StrongAttachTo.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/FollowTargetJoint.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/PostProcessJpint.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(StrongAttachTo) {
    t.Field("postProcessJoint", &StrongAttachTo::postProcessJoint);
    t.Field("transformTarget", &StrongAttachTo::transformTarget);
    t.Field("isAttached", &StrongAttachTo::isAttached);
}

namespace {
OrangeSphere* SkinPointOf(const FollowTargetJoint& follower) {
    // A follower without a target, or aimed at an object that has no OrangeSphere, gives null.
    const engine::Transform* t = follower.target.get();
    return t ? t->gameObject()->GetComponent<OrangeSphere>() : nullptr;
}
} // namespace

void StrongAttachTo::Update() {
    if (isAttached) return;
    FollowTargetJoint* follower = GetComponent<FollowTargetJoint>();
    // The follower may be added later, so isAttached stays false and the next frame tries again.
    if (!follower) return;
    if (PostProcessJpint* node = postProcessJoint.get()) {
        if (OrangeSphere* point = SkinPointOf(*follower)) {
            point->lockedYellow = node->transform();
            point->FindNearestYellow();
        }
        isAttached = true;
        SetEnabled(false);
        return;
    }
    if (transformTarget) {
        StartRoutine(AttachLater());
        // Set while the routine is still waiting, so that the following frames do not start a
        // second one.
        isAttached = true;
    }
}

engine::Routine StrongAttachTo::AttachLater() {
    co_await engine::WaitForSeconds(1);
    // Everything is looked up after the wait, because the objects may have gone in the meantime.
    engine::Transform* target = transformTarget.get();
    const FollowTargetJoint* follower = GetComponent<FollowTargetJoint>();
    OrangeSphere* point = follower ? SkinPointOf(*follower) : nullptr;
    if (target && point) {
        point->lockedYellow = target;
        point->InitMe();
        point->SetAllYellows(target);
        point->FindNearestYellow();
        point->alwaysOn = true;
        if (auto* car = point->GetComponentInParent<vehicle::VehicleController>(true)) car->KeepRunningWhileParked(point);
    }
    SetEnabled(false);
}

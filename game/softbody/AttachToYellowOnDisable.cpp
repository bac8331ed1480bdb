/*
 * Polls the transform held by the StrongAttachTo on the same object and, once that transform's
 * object is inactive in the hierarchy, sets isDisabled and deactivates its own object. Awake finds
 * the lock that Update reads; with no lock or no held transform, nothing happens.
 */
#include "game/softbody/AttachToYellowOnDisable.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/FollowTargetJoint.h"
#include "game/softbody/StrongAttachTo.h"

ENGINE_REGISTER(AttachToYellowOnDisable) {
    t.Field("teleportTo", &AttachToYellowOnDisable::teleportTo);
    t.Field("attacher", &AttachToYellowOnDisable::attacher);
    t.Field("isDisabled", &AttachToYellowOnDisable::isDisabled);
}

void AttachToYellowOnDisable::Awake() { attacher = GetComponent<StrongAttachTo>(); }

void AttachToYellowOnDisable::Update() {
    const StrongAttachTo* lock = attacher.get();
    const engine::Transform* held = lock ? lock->transformTarget.get() : nullptr;
    if (!held || held->gameObject()->activeInHierarchy()) return;
    engine::Transform* destination = teleportTo.get();
    // The move needs both a destination and a FollowTargetJoint on this very object; otherwise the
    // bone is switched off where it stands.
    if (destination && GetComponent<FollowTargetJoint>()) {
        for (FollowTargetJoint* f : gameObject()->GetComponentsInChildren<FollowTargetJoint>(true)) f->SetEnabled(false);
        engine::Log::Info("disable follow");
        transform()->SetParent(destination, false);
        transform()->SetLocalPosition(engine::Vector3::zero());
    }
    isDisabled = true;
    gameObject()->SetActive(false);
}

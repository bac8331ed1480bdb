/*
 * Remembers the mount's local placement at Awake and, once FixShake has been called, writes it
 * back in each LateUpdate, undoing whatever moved the mount in between.
 */
#include "packages/carkit/HoodCamera.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace carkit {

ENGINE_REGISTER(HoodCamera) {}

void HoodCamera::Awake() {
    localPosition_ = transform()->localPosition();
    localRotation_ = transform()->localRotation();
}

void HoodCamera::FixShake() {
    fixed_ = true;
    transform()->SetLocalPositionAndRotation(localPosition_, localRotation_);
}

void HoodCamera::LateUpdate() {
    if (fixed_) transform()->SetLocalPositionAndRotation(localPosition_, localRotation_);
}

} // namespace carkit

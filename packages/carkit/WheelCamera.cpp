/*
 * Each late update sets the mount's world rotation to its parent's yaw alone, dropping pitch and
 * roll.
 */
#include "packages/carkit/WheelCamera.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace carkit {

ENGINE_REGISTER(WheelCamera) {}

void WheelCamera::LateUpdate() {
    engine::Transform* parent = transform()->parent();
    if (!parent) return;
    const float yaw = parent->eulerAngles().y;
    transform()->SetRotation(engine::Quaternion::Euler(0, yaw, 0));
}

} // namespace carkit

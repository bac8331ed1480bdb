/*
 * Registers the capsule's properties and checks each new value before storing it. A refused value
 * is logged and leaves the capsule as it was; an accepted one is stored first and then announced
 * with ShapeChanged, even when it equals the old one.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(CapsuleCollider) {
    t.Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter);
    t.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius);
    t.Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight);
    t.Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

void CapsuleCollider::SetCenter(const Vector3& c) {
    if (!CheckFinite(c, "center")) return;
    center_ = c;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    if (!CheckFinite(r, "radius")) return;
    // NaN compares false with 0, so only the finite check above keeps it out.
    if (r < 0) {
        Log::Error("CapsuleCollider on \"", gameObject()->name, "\": refused a negative radius ", r);
        return;
    }
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (!CheckFinite(h, "height")) return;
    // Height is not compared with the radius, so the two can be set in either order.
    if (h < 0) {
        Log::Error("CapsuleCollider on \"", gameObject()->name, "\": refused a negative height ", h);
        return;
    }
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // An integer needs no finite check, only the range of the three axes.
    if (axis < 0 || axis > 2) {
        Log::Error("CapsuleCollider on \"", gameObject()->name, "\": direction must be 0, 1 or 2 (got ", axis, ")");
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

} // namespace engine

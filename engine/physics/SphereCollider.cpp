/*
 * Exposes the sphere's center and radius as properties whose setters keep the old value when a
 * check fails, and otherwise store the new one before calling ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(SphereCollider) {
    t.Property("center", &SphereCollider::center, &SphereCollider::SetCenter);
    t.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

void SphereCollider::SetCenter(const Vector3& c) {
    if (!CheckFinite(c, "center")) return;
    center_ = c;
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    if (!CheckFinite(r, "radius")) return;
    // NaN < 0 is false, so this test alone would let NaN through; zero is accepted.
    if (r < 0) {
        Log::Error("SphereCollider on \"", gameObject()->name, "\": refused a negative radius ", r);
        return;
    }
    radius_ = r;
    ShapeChanged();
}

} // namespace engine

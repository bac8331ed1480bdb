/*
 * Registers the box's two properties with their setters, which refuse bad values, keep the old
 * ones and report accepted changes through ShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

ENGINE_REGISTER(BoxCollider) {
    t.Property("center", &BoxCollider::center, &BoxCollider::SetCenter);
    t.Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

void BoxCollider::SetCenter(const Vector3& c) {
    if (!CheckFinite(c, "center")) return;
    center_ = c;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& s) {
    if (!CheckFinite(s, "size")) return;
    // Zero is allowed. The finite check has to come first, since NaN would pass all three
    // comparisons.
    if (s.x < 0 || s.y < 0 || s.z < 0) {
        Log::Error("BoxCollider on \"", gameObject()->name, "\": refused a negative size ", s);
        return;
    }
    size_ = s;
    ShapeChanged();
}

} // namespace engine

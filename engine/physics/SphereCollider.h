#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere around center (object space); the radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider, Collider)
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    // Metres in object space, >= 0.
    void SetRadius(float r);

private:
    Vector3 center_{};
    float radius_ = 0.5f;
};

} // namespace engine

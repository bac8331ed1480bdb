#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one object axis (direction 0 = x, 1 = y, 2 = z); height is the full length
// including both caps (a height below twice the radius gives a sphere).
class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider, Collider)
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    void SetRadius(float r);  // >= 0
    float height() const { return height_; }
    void SetHeight(float h);  // >= 0
    int direction() const { return direction_; }
    void SetDirection(int axis);  // 0, 1 or 2

private:
    Vector3 center_{};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine

#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of the given size (full edge lengths, object space) around center.
class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider, Collider)
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    const Vector3& size() const { return size_; }
    // Metres in object space, each >= 0.
    void SetSize(const Vector3& s);

private:
    Vector3 center_{};
    Vector3 size_ = Vector3::one();
};

} // namespace engine

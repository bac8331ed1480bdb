/*
 * Keeps the state that all collision shapes share and ties a collider's life to the PhysicsWorld.
 * OnEnable adds it and OnDisable takes it out; in between slot_ is not negative, and changes to
 * the trigger flag or shape are passed on. Without a slot they are only stored. The attached body
 * and the bounds are not kept here but asked of the world on each call.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/assets/AssetCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER(Collider) {
    t.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
    t.Property("sharedMaterial", &Collider::sharedMaterial, &Collider::SetSharedMaterial);
}

Collider::Collider() = default;

Collider::~Collider() {
    // Last chance to leave the world if the collider still has a slot. Find is checked for null
    // because the world may already be gone at this point.
    if (slot_ >= 0)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool value) {
    // Setting the same value again returns early and spares the world a needless change notice.
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (slot_ >= 0) PhysicsWorld::Get().ColliderChanged(*this);
}

void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) { sharedMaterial_ = std::move(material); }

std::string Collider::materialName() const { return sharedMaterial_ ? sharedMaterial_->name() : std::string(); }

Rigidbody* Collider::attachedRigidbody() const {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w ? w->ColliderBody(*this) : nullptr;
}

Bounds Collider::bounds() const {
    Vector3 lo, hi;
    PhysicsWorld* w = PhysicsWorld::Find();
    // lo and hi are used only when the world reports success; otherwise the box has no extent and
    // sits at the object's position.
    if (w && w->ColliderBounds(*this, lo, hi)) return Bounds::FromMinMax(lo, hi);
    return Bounds{transform()->position(), Vector3::zero()};
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->ColliderDestroyed(*this);
}

void Collider::ShapeChanged() {
    if (slot_ >= 0) PhysicsWorld::Get().ColliderChanged(*this);
}

bool Collider::CheckFinite(float v, const char* what) const {
    if (std::isfinite(v)) return true;
    // The object can be null here, in which case the message shows "?" for its name.
    Log::Error(GetType().name(), " on \"", gameObject() ? gameObject()->name : std::string("?"), "\": refused a non-finite ", what);
    return false;
}

bool Collider::CheckFinite(const Vector3& v, const char* what) const {
    // Stops at the first bad component, so one vector logs at most one error.
    return CheckFinite(v.x, what) && CheckFinite(v.y, what) && CheckFinite(v.z, what);
}

} // namespace engine

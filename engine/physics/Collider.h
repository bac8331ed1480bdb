#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"

namespace engine {

class PhysicMaterial;
class Rigidbody;

// Base of the collision shapes. A collider belongs to the nearest Rigidbody on its object or
// above it (the body's compound shape); with none above it is static. Enabled colliders on
// active objects take part; contacts are reported to the collider's object and to its body's.
class Collider : public Behaviour {
    ENGINE_COMPONENT(Collider, Behaviour)
public:
    Collider();
    ~Collider() override;

    // Triggers report overlaps (OnTriggerEnter/Stay/Exit) and never push anything.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);

    // Surface material; null means friction 0.6 and no bounce.
    const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);
    // Name of the material, or "" without one.
    std::string materialName() const;

    // The body this collider moves with, or null when static (or not taking part).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape (empty bounds at the object's position when not taking part).
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Slot in the physics world while taking part, else -1 (engine use).
    int physicsSlot() const { return slot_; }

protected:
    // Subclasses call this when their size or shape changed; the shape is rebuilt before the next step.
    void ShapeChanged();
    // Logs and returns false for a non-finite value (the caller keeps its old value).
    bool CheckFinite(float v, const char* what) const;
    bool CheckFinite(const Vector3& v, const char* what) const;

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    std::shared_ptr<PhysicMaterial> sharedMaterial_;
    int slot_ = -1;
};

} // namespace engine

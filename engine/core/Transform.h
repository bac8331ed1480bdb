#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class Space { World, Self };

// Placement of a scene object: local position, rotation and scale relative to its parent, and
// the world placement derived from them (cached, recomputed when something above changes).
class Transform : public Component {
    ENGINE_COMPONENT(Transform, Component)
public:
    // --- Local placement ---
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& r);
    void SetLocalScale(const Vector3& s);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r);
    // Degrees, each in [0, 360).
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // --- World placement ---
    Vector3 position() const {
        if (positionTick_ < ChainTick()) UpdatePosition();
        return worldPosition_;
    }
    Quaternion rotation() const {
        if (rotationTick_ < ChainTick()) UpdateRotation();
        return worldRotation_;
    }
    // World scale ignoring skew.
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& r);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);

    Vector3 forward() const;
    Vector3 up() const;
    Vector3 right() const;

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    // --- Transforms of points and directions ---
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    // Rotation only (length kept).
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    // Rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    // --- Movement ---
    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    // Turns forward toward the point, keeping up as close to worldUp as possible.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up());

    // --- Hierarchy ---
    Transform* parent() const;
    // Re-parents (nullptr: to the scene root). worldPositionStays keeps the world placement.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    // Child by sibling index, nullptr when out of range.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Direct child by name, or a path "a/b/c" below this transform.
    Transform* Find(const std::string& nameOrPath) const;
    bool IsChildOf(const Transform& ancestor) const;
    void DetachChildren();

    // Moves whenever the world placement of this transform changes, and only then (for caches
    // elsewhere, which compare it for equality).
    unsigned changeCount() const { return static_cast<unsigned>(ChainTick()); }
    // Bumped whenever any transform's world placement changes (one check tells a cache nothing moved).
    static std::uint64_t anyChangeCount() { return anyChangeCount_; }

    // Hands an owned, not yet placed object to a new parent without waking it (engine use).
    void SetParentOwnership(SceneObject* newParent, std::unique_ptr<SceneObject> owned);

private:
    friend class SceneObject;
    // The local placement or the parent changed: a new tick here stands for the whole subtree,
    // whose world placements all read the ticks up their chains. Nothing is pushed down the tree.
    void Touch() {
        ++anyChangeCount_;
        changedAt_ = ++tick_;
    }
    // The newest tick of this transform and of every transform above it (remembered until the
    // next change anywhere, so reads between changes do not walk the chain).
    std::uint64_t ChainTick() const {
        if (chainSeenAt_ != tick_) {
            std::uint64_t tick = changedAt_;
            for (const SceneObject* o = gameObject()->parent(); o; o = o->parent()) {
                const std::uint64_t above = o->transform()->changedAt_;
                tick = above > tick ? above : tick;
            }
            chainTick_ = tick;
            chainSeenAt_ = tick_;
        }
        return chainTick_;
    }
    // Each brings one part of the cached world placement up to date (and what it needs above).
    void UpdateMatrix() const;
    void UpdatePosition() const;
    void UpdateRotation() const;
    // Quaternion::Inverse(rotation()) and lossyScale(), cached like the parts above (the writes
    // of the children read them, and each child's write would otherwise work them out again).
    const Quaternion& inverseRotation() const;
    const Vector3& cachedLossyScale() const;
    // Takes the local pose (rotation already normalized); nothing happens when it is the same.
    void SetLocal(const Vector3& p, const Quaternion& r);

    Vector3 localPosition_{};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();

    // The world placement, cached in three parts that are each worked out only when asked: the
    // matrix, the position (its translation, read without building the matrix) and the rotation.
    // Each part keeps the tick it was worked out at, and holds while no tick up the chain is newer.
    mutable Matrix4x4 world_ = Matrix4x4::identity();
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_ = Quaternion::identity();
    mutable Quaternion worldInverse_ = Quaternion::identity();
    mutable Vector3 worldScale_ = Vector3::one();
    mutable std::uint64_t matrixTick_ = 0, positionTick_ = 0, rotationTick_ = 0, inverseTick_ = 0, scaleTick_ = 0;
    static inline std::uint64_t anyChangeCount_ = 0;
    // Orders changes and workings-out; a new transform takes a tick of its own too.
    static inline std::uint64_t tick_ = 0;
    // Tick of the last change of the local placement or the parent (> 0, newer than any part).
    std::uint64_t changedAt_ = ++tick_;
    mutable std::uint64_t chainTick_ = 0, chainSeenAt_ = 0;  // ChainTick's memory
};

} // namespace engine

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
        if (stale_ & kStalePosition) UpdatePosition();
        return worldPosition_;
    }
    Quaternion rotation() const {
        if (stale_ & kStaleRotation) UpdateRotation();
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

    // Bumped whenever the world placement of this transform changes (for caches elsewhere).
    unsigned changeCount() const {
        if (!countRead_) NoteCountRead();
        return changeCount_;
    }
    // Bumped whenever any transform's world placement changes (one check tells a cache nothing moved).
    static std::uint64_t anyChangeCount() { return anyChangeCount_; }

    // Hands an owned, not yet placed object to a new parent without waking it (engine use).
    void SetParentOwnership(SceneObject* newParent, std::unique_ptr<SceneObject> owned);

private:
    friend class SceneObject;
    // The world placement changed here and below. A child still wholly stale whose count nobody
    // has read since (nor any count below it) is skipped: its world is recomputed on use anyway,
    // and no cache holds its count. Re-parenting passes whole = true (the read marks follow the tree).
    void MarkDirty(bool whole = false);
    void MarkSubtreeDirty(bool whole);
    void NoteCountRead() const;
    // Each brings one part of the cached world placement up to date (and what it needs above).
    void UpdateMatrix() const;
    void UpdatePosition() const;
    void UpdateRotation() const;
    // Takes the local pose (rotation already normalized); nothing happens when it is the same.
    void SetLocal(const Vector3& p, const Quaternion& r);

    Vector3 localPosition_{};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();

    // The world placement, cached in three parts that are each worked out only when asked: the
    // matrix, the position (its translation, read without building the matrix) and the rotation.
    static constexpr std::uint8_t kStaleMatrix = 1, kStalePosition = 2, kStaleRotation = 4;
    static constexpr std::uint8_t kStaleAll = kStaleMatrix | kStalePosition | kStaleRotation;
    mutable Matrix4x4 world_ = Matrix4x4::identity();
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_ = Quaternion::identity();
    // The parts out of date. Only a transform with every part stale can stand for its whole
    // subtree being stale: each part below is worked out from parts above.
    mutable std::uint8_t stale_ = kStaleAll;
    // This count, or one below, may have been read since it was last bumped (then so do the
    // marks of every transform above).
    mutable bool countRead_ = false;
    unsigned changeCount_ = 0;
    static inline std::uint64_t anyChangeCount_ = 0;
};

} // namespace engine

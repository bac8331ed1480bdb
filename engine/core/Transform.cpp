/*
 * Keeps an object's local position, rotation and scale, derives its world values from the parent
 * chain, and edits the tree of objects. Local writes that change something end in Touch(); world
 * values are cached with a tick and worked out again on reading once that tick falls below
 * ChainTick(). World setters convert into the parent's space and then go through the local
 * setters. Parent and child links live in the SceneObjects, and reparenting moves the owning
 * pointer from one sibling list to another.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/core/Scene.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

namespace {
// Bit for bit (a write of the same numbers changes nothing; -0 and 0 differ).
bool Same(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
// q and -q are the same rotation but differ in bits, so they count as a change.
bool Same(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }
// v / s per axis, 0 where s is 0 (no division by exactly 1: it would give v's own bits anyway).
float Unscale(float v, float s) { return s == 1.0f ? v : s != 0 ? v / s : 0.0f; }
// Example: (6, 4, 5) by scale (2, 1, 0) gives (3, 4, 0).
Vector3 Unscale(const Vector3& v, const Vector3& s) { return {Unscale(v.x, s.x), Unscale(v.y, s.y), Unscale(v.z, s.z)}; }

// Four lanes at a time. Each lane does the float operations of the scalar formula it stands for
// (Matrix4x4 and Quaternion), in the same order, so every result is bit for bit the same; a - b
// is written a + (-b), which IEEE defines as the same operation.
using F4 = float __attribute__((vector_size(16)));
F4 Splat(float v) { return F4{v, v, v, v}; }
F4 Load(const Quaternion& q) { return F4{q.x, q.y, q.z, q.w}; }
// The fourth lane is padding; ToVector3 drops it again.
F4 Load(const Vector3& v) { return F4{v.x, v.y, v.z, 0.0f}; }
// Matrices are stored column by column, so column c starts at element 4 * c. The copy by memcpy
// asks no 16-byte alignment of the matrix.
F4 Column(const Matrix4x4& m, int c) {
    F4 v;
    std::memcpy(&v, m.m + 4 * c, sizeof v);
    return v;
}
Quaternion ToQuaternion(F4 v) { return {v[0], v[1], v[2], v[3]}; }
Vector3 ToVector3(F4 v) { return {v[0], v[1], v[2]}; }

// Matrix4x4::MultiplyPoint3x4.
Vector3 AffinePoint(const Matrix4x4& m, const Vector3& p) {
    return ToVector3(Column(m, 0) * Splat(p.x) + Column(m, 1) * Splat(p.y) + Column(m, 2) * Splat(p.z) + Column(m, 3));
}
// Matrix4x4 * Matrix4x4.
Matrix4x4 Product(const Matrix4x4& a, const Matrix4x4& b) {
    const F4 a0 = Column(a, 0), a1 = Column(a, 1), a2 = Column(a, 2), a3 = Column(a, 3);
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        // Column c of the result is a's columns weighted by the four numbers in b's column c.
        const F4 v = a0 * Splat(b.m[c * 4]) + a1 * Splat(b.m[c * 4 + 1]) + a2 * Splat(b.m[c * 4 + 2]) + a3 * Splat(b.m[c * 4 + 3]);
        std::memcpy(r.m + 4 * c, &v, sizeof v);
    }
    return r;
}
// Quaternion * Quaternion.
F4 Product(F4 a, F4 b) {
    // The four rows are b multiplied from the left by 1, i, j and k, with the signs that brings;
    // a's w, x, y and z then weight them. Check: a = i and b = j leaves only the x row, (0, 0, 1,
    // 0), which is k.
    const F4 w = __builtin_shufflevector(b, b, 0, 1, 2, 3);
    const F4 x = __builtin_shufflevector(b, b, 3, 2, 1, 0) * F4{1, -1, 1, -1};
    const F4 y = __builtin_shufflevector(b, b, 2, 3, 0, 1) * F4{1, 1, -1, -1};
    const F4 z = __builtin_shufflevector(b, b, 1, 0, 3, 2) * F4{-1, 1, 1, -1};
    return Splat(a[3]) * w + Splat(a[0]) * x + Splat(a[1]) * y + Splat(a[2]) * z;
}
// u x v in the first three lanes.
F4 Cross(F4 u, F4 v) {
    // Lane 3 subtracts a product from itself, so finite input leaves 0 there, even when u carries
    // a quaternion's w.
    return __builtin_shufflevector(u, u, 1, 2, 0, 3) * __builtin_shufflevector(v, v, 2, 0, 1, 3) -
           __builtin_shufflevector(u, u, 2, 0, 1, 3) * __builtin_shufflevector(v, v, 1, 2, 0, 3);
}
// Quaternion * Vector3 (q a unit rotation).
Vector3 Turn(F4 q, const Vector3& v) {
    const F4 p = Load(v);
    // Expands q * v * inverse(q) into two cross products. Example: a quarter turn about z, q = (0,
    // 0, 0.707, 0.707), on (1, 0, 0) gives t = (0, 1.414, 0); adding w * t = (0, 1, 0) and q x t =
    // (-1, 0, 0) yields (0, 1, 0).
    const F4 t = Splat(2.0f) * Cross(q, p);
    return ToVector3(p + Splat(q[3]) * t + Cross(q, t));
}
// Quaternion::normalized.
Quaternion Normalized(F4 q) {
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Too short to carry a direction; this also avoids dividing by zero.
    if (n < 1e-8f) return Quaternion::identity();
    return ToQuaternion(q * Splat(1.0f / n));
}
} // namespace

ENGINE_REGISTER(Transform) {
    t.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition);
    t.Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation);
    t.Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
}

// Asking the parent for its matrix refreshes stale ancestors first, so the recursion works from
// the root downwards.
void Transform::UpdateMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (Transform* p = parent()) world_ = Product(p->localToWorldMatrix(), local);
    else world_ = local;
    // The product's translation column is the position, bit for bit (see UpdatePosition).
    worldPosition_ = world_.GetPosition();
    // One stamp serves both, as the position was just read out of the matrix.
    matrixTick_ = positionTick_ = tick_;
}

// Needs only the parent's matrix and builds none for this object. matrixTick_ stays as it was, so
// the own matrix is still worked out when asked for.
void Transform::UpdatePosition() const {
    // The same sums, in the same order, as the translation column of parent matrix * TRS (whose
    // last row is 0 0 0 1), so the position never differs from the matrix's.
    if (Transform* p = parent()) worldPosition_ = AffinePoint(p->localToWorldMatrix(), localPosition_);
    else worldPosition_ = localPosition_;
    positionTick_ = tick_;
}

void Transform::UpdateRotation() const {
    if (Transform* p = parent()) worldRotation_ = ToQuaternion(Product(Load(p->rotation()), Load(localRotation_)));
    else worldRotation_ = localRotation_;
    rotationTick_ = tick_;
}

// Cached because children placed in world space ask the same parent for it again and again. The
// reference points into the cache, so its numbers change with a later refresh; copy it to keep
// them.
const Quaternion& Transform::inverseRotation() const {
    if (inverseTick_ < ChainTick()) {
        worldInverse_ = Quaternion::Inverse(rotation());
        inverseTick_ = tick_;
    }
    return worldInverse_;
}

const Vector3& Transform::cachedLossyScale() const {
    if (scaleTick_ < ChainTick()) {
        worldScale_ = lossyScale();
        scaleTick_ = tick_;
    }
    return worldScale_;
}

void Transform::SetLocalPosition(const Vector3& p) {
    if (Same(localPosition_, p)) return;
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& r) {
    // Normalised before comparing, so (0, 0, 0, 2) written over the identity counts as no change.
    const Quaternion n = r.normalized();
    if (Same(localRotation_, n)) return;
    localRotation_ = n;
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    if (Same(localScale_, s)) return;
    localScale_ = s;
    Touch();
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r) {
    SetLocal(p, r.normalized());
}
// r must already be a unit quaternion; the callers normalise it. Position and rotation share one
// Touch().
void Transform::SetLocal(const Vector3& p, const Quaternion& r) {
    if (Same(localPosition_, p) && Same(localRotation_, r)) return;
    localPosition_ = p;
    localRotation_ = r;
    Touch();
}
Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

// Multiplies scales axis by axis and ignores rotations: local (1, 2, 1) under a parent of (3, 1,
// 1) gives (3, 2, 1) however the child is turned.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale_);
    return s;
}
void Transform::SetPosition(const Vector3& p) {
    const Transform* par = parent();
    SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}
void Transform::SetRotation(const Quaternion& r) {
    const Transform* par = parent();
    // World rotation is parent * local, so the parent's inverse has to stand on the left.
    SetLocalRotation(par ? Quaternion::Inverse(par->rotation()) * r : r);
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    if (const Transform* par = parent()) {
        // InverseTransformPoint's numbers, with the parent's inverse rotation worked out once.
        const F4 undo = Load(par->inverseRotation());
        // Example: with the parent at (10, 0, 0), turned 90 degrees about z and scaled by 2, the
        // world point (10, 4, 0) has offset (0, 4, 0), turned back (4, 0, 0), unscaled (2, 0, 0).
        // An axis with parent scale 0 gets local 0.
        SetLocal(Unscale(Turn(undo, p - par->position()), par->cachedLossyScale()), Normalized(Product(undo, Load(r))));
    } else {
        SetLocal(p, r.normalized());
    }
}
Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

Vector3 Transform::forward() const { return rotation() * Vector3::forward(); }
Vector3 Transform::up() const { return rotation() * Vector3::up(); }
Vector3 Transform::right() const { return rotation() * Vector3::right(); }

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (matrixTick_ < ChainTick()) UpdateMatrix();
    return world_;
}
// A general inverse worked out on each call; keep the result when converting many points.
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // Undo translation, rotation and scale in turn: cheaper and steadier than a general inverse.
    return Unscale(Turn(Load(inverseRotation()), p - position()), cachedLossyScale());
}
// Rotation only, so length is kept; TransformVector applies scale as well, and neither adds the
// position.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return Unscale(Quaternion::Inverse(rotation()) * v, lossyScale());
}

// In own space delta is turned but not scaled, so a delta of length 1 moves one world unit
// whatever the scales.
void Transform::Translate(const Vector3& delta, Space relativeTo) {
    if (relativeTo == Space::World) SetPosition(position() + delta);
    else SetPosition(position() + TransformDirection(delta));
}
void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}
void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    else SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // The offset from the point and the orientation get the same turn, so the object keeps the
    // same side towards the point.
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}
void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, and the rotation is left alone.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}
void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

Transform* Transform::parent() const {
    SceneObject* p = gameObject()->parent_;
    return p ? p->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

int Transform::childCount() const { return static_cast<int>(gameObject()->children_.size()); }

Transform* Transform::GetChild(int index) const {
    const auto& c = gameObject()->children_;
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return c[index]->transform();
}

namespace {
// Returns the list that really holds o, so edits act on the tree itself. An object with neither
// parent nor scene gets the caller's empty list, which must outlive the reference.
std::vector<std::unique_ptr<SceneObject>>& SiblingList(SceneObject* o, Scene* scene,
                                                       std::vector<std::unique_ptr<SceneObject>>& none) {
    if (o->parent()) return const_cast<std::vector<std::unique_ptr<SceneObject>>&>(o->parent()->children());
    if (scene) return scene->rootsForEdit();
    return none;
}
} // namespace

int Transform::GetSiblingIndex() const {
    std::vector<std::unique_ptr<SceneObject>> none;
    auto& list = SiblingList(gameObject(), gameObject()->scene(), none);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == gameObject()) return static_cast<int>(i);
    // Also the answer for an object in no list, which is why SetSiblingIndex checks the entry
    // itself.
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<SceneObject>> none;
    auto& list = SiblingList(gameObject(), gameObject()->scene(), none);
    const int from = GetSiblingIndex();
    if (list.empty() || list[from].get() != gameObject()) return;
    // The index is the place after the move: A in [A, B, C, D] sent to 2 gives [B, C, D] and then
    // [B, C, A, D]. The clamp to size - 1 is the end of the shortened list, so the insert stays in
    // range.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto item = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(item));
    SceneObject::TreeChanged(gameObject());
}

// The huge index is clamped to the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Searches direct children, one path part per level. If the rest of the path fails under one
// child, later children of the same name are still tried.
Transform* Transform::Find(const std::string& nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    const std::string head = nameOrPath.substr(0, slash);
    for (const auto& child : gameObject()->children_) {
        if (child->name != head) continue;
        if (slash == std::string::npos) return child->transform();
        if (Transform* t = child->transform()->Find(nameOrPath.substr(slash + 1))) return t;
    }
    return nullptr;
}

// An object counts as its own child here; SetParent relies on that to refuse parenting to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

// Working from the last child means no siblings shift when SetParent erases it.
void Transform::DetachChildren() {
    while (childCount() > 0) GetChild(childCount() - 1)->SetParent(nullptr, true);
}

// Takes in an object that has no parent or scene yet. Unlike SetParent with worldPositionStays, it
// keeps the local values, so the object's world place follows the new parent.
void Transform::SetParentOwnership(SceneObject* newParent, std::unique_ptr<SceneObject> owned) {
    assert(owned.get() == gameObject() && !owned->parent_ && !owned->scene_);
    // Everything done through owned must come before the push_back, which leaves it null.
    owned->parent_ = newParent;
    if (newParent->isPrototype()) owned->MarkPrototype();
    newParent->children_.push_back(std::move(owned));
    SceneObject::TreeChanged(newParent);
    Touch();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* self = gameObject();
    assert(!newParent || !newParent->IsChildOf(*this));
    // Making an object a child of its own subtree would form a loop, and walks up the parents
    // would not end. Builds without assert turn the call into a no-op.
    if (newParent && newParent->IsChildOf(*this)) return;
    if (newParent == parent()) return;

    // Read before relinking; afterwards these getters would answer for the new parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    // Take the object out of its current sibling list.
    Scene* oldScene = self->scene();
    SceneObject* const oldParent = self->parent_;
    std::unique_ptr<SceneObject> owned;
    if (SceneObject* p = oldParent) {
        auto& list = p->children_;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == self; });
        assert(it != list.end());
        // Ownership is moved out first, because erasing a filled entry would destroy the object.
        owned = std::move(*it);
        list.erase(it);
    } else if (oldScene) {
        owned = oldScene->TakeRoot(self);
    }
    if (!owned) return;  // detached prototypes are moved by their owner, not here
    SceneObject::TreeChanged(oldParent);

    self->parent_ = newParent ? newParent->gameObject() : nullptr;
    if (newParent) {
        // A child carries no scene pointer of its own; scene_ is set when the object becomes a
        // root.
        self->scene_ = nullptr;
        newParent->gameObject()->children_.push_back(std::move(owned));
    } else {
        Scene* target = oldScene ? oldScene : Scene::Active();
        self->scene_ = target;
        target->AddRoot(std::move(owned));
    }
    SceneObject::TreeChanged(self);

    if (worldPositionStays) {
        if (newParent) {
            // The fields are written directly, leaving a single Touch() for the whole move.
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            localRotation_ = (Quaternion::Inverse(newParent->rotation()) * worldRot).normalized();
            const Vector3 ps = newParent->lossyScale();
            // Divides out the new parent's scale: world scale 6 under a parent of 2 becomes local
            // 3, and a parent axis of 0 gives 0.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0.f, ps.y != 0 ? worldScale.y / ps.y : 0.f,
                           ps.z != 0 ? worldScale.z / ps.z : 0.f};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    // Needed even when the local values stay the same, since a new parent changes the world
    // values.
    Touch();
    // Comes last, so that it works on finished links and local values.
    self->RefreshActive();
}

} // namespace engine

/*
 * Builds Bullet shapes from colliders and ties each collider either to a body or to a static
 * object of its own. SetOwner switches between the two and marks the shape dirty, BuildShape makes
 * the shape, and PlaceStatic puts a static collider into the world at its pose. PlaceStatic has to
 * follow a rebuild before Bullet uses the object again, because the object holds a plain pointer
 * to the shape BuildShape replaced. Both work out the slot from the record's address, so they need
 * the element of `slots` itself, not a copy.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HullShape.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

// ======================= Shapes =======================

btTransform PhysicsWorld::Impl::ShapeOffset(const ColliderRec& c) const {
    // Scale is applied with its sign, so a centre of (0, 0, 1) under z scale -2 lands at (0, 0,
    // -2). Mesh colliders keep a zero offset.
    const Vector3 s = c.tf->lossyScale();
    Vector3 center{};
    if (auto* sc = dynamic_cast<const SphereCollider*>(c.collider)) center = sc->center();
    else if (auto* bc = dynamic_cast<const BoxCollider*>(c.collider)) center = bc->center();
    else if (auto* cc = dynamic_cast<const CapsuleCollider*>(c.collider)) center = cc->center();
    return btTransform(btQuaternion::getIdentity(), Bt(Vector3::Scale(center, s)));
}

void PhysicsWorld::Impl::BuildShape(ColliderRec& c) {
    // Cleared before anything can return early: an empty mesh leaves the record without a shape
    // and is not retried until it is marked dirty again. Below, the shape goes before the vertex
    // array it points to.
    c.shapeDirty = false;
    c.shape.reset();
    c.meshArray.reset();
    c.volume = 0;
    const Vector3 s = AbsScale(c.tf->lossyScale());
    c.builtScale = c.tf->lossyScale();
    const float maxS = std::max(s.x, std::max(s.y, s.z));
    if (auto* sc = dynamic_cast<SphereCollider*>(c.collider)) {
        // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1, 2,
        // 3) becomes 1.5.
        const float r = std::max(sc->radius() * maxS, 1e-4f);
        c.shape = std::make_unique<btSphereShape>(r);
        c.volume = 4.18879f * r * r * r;
    } else if (auto* bc = dynamic_cast<BoxCollider*>(c.collider)) {
        Vector3 h = Vector3::Scale(bc->size(), s) * 0.5f;
        h = Vector3::Max(h, Vector3(1e-4f, 1e-4f, 1e-4f));
        auto box = std::make_unique<btBoxShape>(Bt(h));
        // Keeps the margin small against thin boxes: a smallest half extent of 0.02 gets 0.005
        // instead of 0.04.
        box->setMargin(std::min(0.04f, 0.25f * std::min(h.x, std::min(h.y, h.z))));
        c.shape = std::move(box);
        c.volume = 8 * h.x * h.y * h.z;
    } else if (auto* cc = dynamic_cast<CapsuleCollider*>(c.collider)) {
        const int d = std::clamp(cc->direction(), 0, 2);
        const float along = d == 0 ? s.x : (d == 1 ? s.y : s.z);
        const float across = d == 0 ? std::max(s.y, s.z) : (d == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
        const float r = std::max(cc->radius() * across, 1e-4f);
        // Bullet's capsule height leaves out the caps. Along y with scale (1, 2, 3), radius 0.5
        // and height 2, r is 1.5 and cyl is 4 - 3 = 1. A scaled height below two radii gives 0, in
        // effect a sphere.
        const float cyl = std::max(0.f, cc->height() * along - 2 * r);
        if (d == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (d == 1) c.shape = std::make_unique<btCapsuleShape>(r, cyl);
        else c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        c.volume = 3.14159265f * r * r * cyl + 4.18879f * r * r * r;
    } else if (auto* mc = dynamic_cast<MeshCollider*>(c.collider)) {
        c.builtMesh = mc->meshVersion();
        const auto& mesh = mc->sharedMesh();
        if (!mesh || mesh->vertices.empty()) return;
        const bool movingBody = c.owner && !c.owner->kinematic;
        bool hull = mc->convex();
        if (!hull && movingBody) {
            if (!c.warnedConcave) {
                Log::Warning("MeshCollider on \"", c.collider->gameObject()->name,
                             "\": a non-convex mesh on a moving body collides as its convex hull");
                c.warnedConcave = true;
            }
            hull = true;
        }
        c.builtHull = hull;
        Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        const Vector3 meshScale = c.tf->lossyScale();
        if (hull) {
            auto shape = std::make_unique<HullShape>();
            for (const Vector3& v : mesh->vertices) {
                const Vector3 p = Vector3::Scale(v, meshScale);
                shape->addPoint(Bt(p), false);
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            shape->PointsChanged();
            shape->setMargin(0.01f);
            c.shape = std::move(shape);
        } else {
            if (mesh->triangles.size() < 3) return;
            c.meshVerts.resize(mesh->vertices.size() * 3);
            for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
                const Vector3 p = Vector3::Scale(mesh->vertices[i], meshScale);
                c.meshVerts[i * 3] = p.x;
                c.meshVerts[i * 3 + 1] = p.y;
                c.meshVerts[i * 3 + 2] = p.z;
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            c.meshIdx = mesh->triangles;
            // The array refers to meshIdx and meshVerts without copying them, so both have to stay
            // unchanged as long as the shape lives. Integer division ignores leftover indices: 8
            // make 2 triangles.
            c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(c.meshIdx.size() / 3), c.meshIdx.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(mesh->vertices.size()), c.meshVerts.data(), static_cast<int>(3 * sizeof(float)));
            c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true, true);
        }
        // The bounding box stands in for the mesh's volume, with at least 1 mm a side so that flat
        // meshes do not get 0: 10 x 0 x 10 counts as 0.1.
        const Vector3 e = Vector3::Max(hi - lo, Vector3(1e-3f, 1e-3f, 1e-3f));
        c.volume = e.x * e.y * e.z;
    }
    if (c.shape) c.shape->setUserIndex(static_cast<int>(&c - slots.data()));
}

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject* o) {
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // Null for manifolds that `o` has no part in. A manifold can exist while shapes are merely
        // close, so a near neighbour may be woken too.
        const btCollisionObject* other = m->getBody0() == o ? m->getBody1() : (m->getBody1() == o ? m->getBody0() : nullptr);
        if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
    }
}

void PhysicsWorld::Impl::DropManifoldsOf(const btCollisionObject* o) {
    // Backwards, because releasing a manifold moves the last one into its place; counting up would
    // step over it.
    for (int i = dispatcher->getNumManifolds() - 1; i >= 0; --i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getBody0() != o && m->getBody1() != o) continue;
        static_cast<SleepAwareWorld&>(*world).ForgetManifold(m);
        dispatcher->releaseManifold(m);
    }
}

void PhysicsWorld::Impl::RemoveStaticObject(ColliderRec& c) {
    if (c.object) {
        // Waking comes first, since it finds neighbours through the manifolds, which removal from
        // the world frees. Without it a body asleep on this collider could stay hanging in the
        // air.
        if (c.inWorld) WakeTouching(c.object.get());
        if (c.inWorld) world->removeCollisionObject(c.object.get());
        DropManifoldsOf(c.object.get());
        c.object.reset();
    }
    c.inWorld = false;
}

void PhysicsWorld::Impl::PlaceStatic(ColliderRec& c) {
    const int slot = static_cast<int>(&c - slots.data());
    if (!c.shape) {
        RemoveStaticObject(c);
        return;
    }
    const btTransform pose = ObjectPose(*c.tf) * ShapeOffset(c);
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kKindStatic);
        c.object->setUserIndex2(slot);
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                    (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        c.object->setFriction(kDefaultFriction);
    }
    if (c.object->getCollisionShape() != c.shape.get()) {
        // Leaving the world drops the pairs set up for the old shape; the object is added afresh
        // below.
        if (c.inWorld) {
            world->removeCollisionObject(c.object.get());
            c.inWorld = false;
        }
        c.object->setCollisionShape(c.shape.get());
    }
    c.object->setWorldTransform(pose);
    c.object->setInterpolationWorldTransform(pose);
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    if (!c.inWorld) {
        world->addCollisionObject(c.object.get(), kGroupStatic, kGroupDynamic | kGroupKinematic);
        c.object->forceActivationState(ISLAND_SLEEPING);
        c.inWorld = true;
    } else {
        world->updateSingleAabb(c.object.get());
    }
}

// Null when there is no Rigidbody up the hierarchy or it has no physics body; the collider then
// has no owner.
PhysicsBody* PhysicsWorld::Impl::FindOwner(const ColliderRec& c) const {
    Rigidbody* rb = c.collider->gameObject()->GetComponentInParent<Rigidbody>();
    return rb ? rb->physicsBody() : nullptr;
}

void PhysicsWorld::Impl::SetOwner(int slot, PhysicsBody* owner) {
    ColliderRec& c = slots[static_cast<std::size_t>(slot)];
    if (c.owner == owner) return;
    if (c.owner) {
        auto& list = c.owner->colliders;
        list.erase(std::remove(list.begin(), list.end(), slot), list.end());
        c.owner->shapeDirty = true;
    } else {
        // A collider without an owner may stand in the world as a static object. That has to go
        // before a body takes the collider over, or it would be present twice.
        RemoveStaticObject(c);
    }
    c.owner = owner;
    c.shapeDirty = true;  // hull choice and offsets depend on the owner
    if (owner) {
        owner->colliders.push_back(slot);
        owner->shapeDirty = true;
    }
}

} // namespace engine

/*
 * Answers raycasts, sphere casts and sphere overlaps one collider shape at a time, so children of
 * one compound body are filtered and reported separately. A query checks its arguments, syncs the
 * world, gathers broadphase candidates, walks their shapes through ForEachCandidateShape, drops
 * what cheap bounds can rule out and tests the rest exactly. Casts sort their hits by distance,
 * overlaps by collider id. The candidate, hit and slot buffers belong to the world's Impl and are
 * reused, so a query must not start while another is still walking its candidates.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/HullShape.h"

namespace engine {

// ======================= Queries =======================

namespace {

// Takes in whatever the broadphase ray meets, unfiltered: layers and triggers belong to single
// colliders, and one body can hold several with different settings. The inherited ray fields have
// to be filled in before rayTest, as SweepCandidates does.
struct CandidateCollector : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

struct AabbCollector : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Closest hit that also remembers its triangle. Bullet hands over a result only when it is no
// farther than the best so far, so the index noted last belongs to the hit that stands.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    // The exact GJK ray test: the default approximate one loses centimetres against large shapes
    // (a short ray onto a 400 m box), which wheel casts cannot afford.
    ClosestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Turns a collision algorithm into a yes/no test: contact points are not passed on to the base
// class, so none are stored. Depth is Bullet's signed distance, negative when penetrating; 0
// counts as touching, while a near miss reported at 0.01 does not.
struct OverlapResult : btManifoldResult {
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    bool hit = false;
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth <= 0) hit = true;
    }
};

// The direction limit is on the squared length, so anything shorter than 1e-10 is refused before
// it gets normalized: (0, 0, 1e-11) squares to 1e-22 and fails. Maximum distance is left to the
// casts, which turn away NaN and non-positive values without logging.
bool ValidQuery(const Vector3& origin, const Vector3& dir, float radius, const char* what) {
    if (!Finite(origin) || !Finite(dir) || !std::isfinite(radius) || radius < 0) {
        Log::Error(what, ": refused a non-finite or negative argument");
        return false;
    }
    if (dir.sqrMagnitude() < 1e-20f) {
        Log::Error(what, ": zero direction");
        return false;
    }
    return true;
}

} // namespace

namespace {
bool WantTriggers(QueryTriggerInteraction q, bool global) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && global);
}

// Broadphase candidates along the segment, swept by a box of the given half extent (0 for rays).
template <typename M>
const std::vector<const btCollisionObject*>& SweepCandidates(M& m, const btVector3& from, const btVector3& to, btScalar half) {
    std::vector<const btCollisionObject*>& objects = m.candidates;
    objects.clear();
    CandidateCollector cb;
    cb.out = &objects;
    const btVector3 rayDir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
        // Bullet's box test multiplies by inverse directions, so an axis without movement gets a
        // huge number instead of a division by zero. For a 10 m ray along +x the inverses are 1,
        // 1e18 and 1e18, the signs are 0 and m_lambda_max is 10.
        cb.m_rayDirectionInverse[i] = rayDir[i] == 0 ? BT_LARGE_FLOAT : 1 / rayDir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
    }
    cb.m_lambda_max = rayDir.dot(to - from);
    m.broadphase->rayTest(from, to, cb, btVector3(-half, -half, -half), btVector3(half, half, half));
    return objects;
}

// Calls test(slot, object, pose) for each collider shape of the candidates: every child of a
// body's compound, or the static collider itself; none on or below `skip` (when given).
template <typename M, typename F>
void ForEachCandidateShape(M& m, const std::vector<const btCollisionObject*>& objects, const Transform* skip, F&& test) {
    for (const btCollisionObject* obj : objects) {
        if (obj->getUserIndex() == kKindBody) {
            const auto* b = static_cast<const PhysicsBody*>(obj->getUserPointer());
            // A body's colliders all lie below its transform: one look decides for all of them,
            // unless the skipped part lies inside the body.
            if (skip && b->tf->IsChildOf(*skip)) continue;
            const bool mixed = skip && skip->IsChildOf(*b->tf);
            for (int slot : b->colliders) {
                const ColliderRec& c = m.slots[static_cast<std::size_t>(slot)];
                if (mixed && c.tf->IsChildOf(*skip)) continue;
                test(slot, obj, obj->getWorldTransform() * c.childInBody);
            }
        } else if (obj->getUserIndex() == kKindStatic) {
            // PlaceStatic stored the slot in the second user index. Objects of neither kind are
            // passed over.
            const int slot = obj->getUserIndex2();
            if (skip && m.slots[static_cast<std::size_t>(slot)].tf->IsChildOf(*skip)) continue;
            test(slot, obj, obj->getWorldTransform());
        }
    }
}

// False when the segment from..to, fattened by `radius`, surely misses the shape placed at `pose`:
// it passes clear of the shape's box (margins included) by more than 1 mm and any rounding along
// the segment, so the exact (and much dearer) test of the shape could not report a hit either.
bool MayReach(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& to,
              btScalar radius) {
    btVector3 lo, hi;
    shape.getAabb(pose, lo, hi);
    const btScalar tol = radius + 1e-3f + 1e-6f * (std::fabs(from.x()) + std::fabs(from.y()) + std::fabs(from.z()) +
                                                   (to - from).length());
    lo -= btVector3(tol, tol, tol);
    hi += btVector3(tol, tol, tol);
    // Slab test of the segment against the widened box.
    btScalar enter = 0, leave = 1;
    const btVector3 d = to - from;
    for (int i = 0; i < 3; ++i) {
        // Without movement on this axis the division would give infinities or NaN, so the start
        // alone decides. OverlapSphere relies on this: it passes the same point twice, all three
        // axes land here, and the test becomes a point against the widened box.
        if (d[i] == 0) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        // Fractions of the segment at which it crosses the two faces: with faces at 2 and 4, a
        // start at 0 and d = 10 they are 0.2 and 0.4. A negative d gives them in reverse, hence
        // the swap.
        btScalar t0 = (lo[i] - from[i]) / d[i], t1 = (hi[i] - from[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

// True when the segment from..to passes farther than 1 mm from the convex shape placed at `pose`
// (its margin included), shown by a plane between them: a few steps from the shape's origin, each
// taking as normal the direction from the shape's farthest point found so far to the segment's
// point nearest it. Bullet's GJK ray test reports a hit only where the segment comes within a
// millimetre of the shape, so a shape shown clear cannot be hit. The gap asked for covers the
// rounding of both tests. False proves nothing.
bool SurelyMisses(const btConvexShape& shape, const btTransform& pose, const btVector3& from, const btVector3& to) {
    const btVector3 d = to - from;
    const btScalar len2 = d.length2();
    const btVector3& o = pose.getOrigin();
    const btScalar gap = 2e-3f + 1e-6f * (std::fabs(from.x()) + std::fabs(from.y()) + std::fabs(from.z()) + std::fabs(o.x()) +
                                          std::fabs(o.y()) + std::fabs(o.z()) + std::sqrt(len2));
    // Added by hand in the plane test below, because the support points are taken without margin.
    // For a sphere the support point is its centre and the margin its radius.
    const btScalar margin = shape.getMargin();
    btVector3 s = o;
    for (int step = 0; step < 3; ++step) {
        const btScalar t = len2 > 0 ? std::clamp((s - from).dot(d) / len2, btScalar(0), btScalar(1)) : btScalar(0);
        btVector3 n = from + d * t - s;
        const btScalar l2 = n.length2();
        // Too close to give a direction, and written so that NaN also ends here: the exact test
        // has to decide.
        if (!(l2 > btScalar(1e-12))) return false;
        n /= std::sqrt(l2);
        // Vector times matrix applies the transpose, which for a rotation is the inverse: n goes
        // into the shape's frame, and pose brings the support point back to the world.
        s = pose * shape.localGetSupportingVertexWithoutMargin(n * pose.getBasis());
        // A straight segment comes nearest the plane at one of its ends, so checking both covers
        // all of it. Sphere of radius 0.5 at the origin, ray from (-5, 2, 0) to (5, 2, 0): n is
        // (0, 1, 0), the ends give 2, the shape 0.5, and 1.5 is far above the gap.
        if (std::min(n.dot(from), n.dot(to)) - (n.dot(s) + margin) > gap) return true;
    }
    return false;
}

// Nearest first; equal distances keep their order (insertion sort: stable without a buffer).
void SortByDistance(std::vector<RaycastHit>& hits) {
    for (std::size_t i = 1; i < hits.size(); ++i)
        for (std::size_t k = i; k > 0 && hits[k].distance < hits[k - 1].distance; --k) std::swap(hits[k], hits[k - 1]);
}

// True when the probe sphere placed at `at` touches the shape placed at `pose`.
template <typename M>
bool ProbeTouches(M& m, btSphereShape& probe, const btTransform& at, const btCollisionObject* obj,
                  const btCollisionShape* shape, const btTransform& pose) {
    // A throwaway object, because Bullet's algorithms work on object wrappers. The poses come from
    // the wrappers, so a compound's child is tested where `pose` puts it and not at its body's
    // transform.
    btCollisionObject probeObj;
    probeObj.setCollisionShape(&probe);
    probeObj.setWorldTransform(at);
    btCollisionObjectWrapper w0(nullptr, &probe, &probeObj, at, -1, -1);
    btCollisionObjectWrapper w1(nullptr, shape, obj, pose, -1, -1);
    btCollisionAlgorithm* algo = m.dispatcher->findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algo) return false;
    OverlapResult res(&w0, &w1);
    algo->processCollision(&w0, &w1, m.world->getDispatchInfo(), &res);
    // The algorithm was built in memory owned by the dispatcher, so it is destroyed by hand first
    // and its memory given back afterwards.
    algo->~btCollisionAlgorithm();
    m.dispatcher->freeCollisionAlgorithm(algo);
    return res.hit;
}
} // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, maxDistance, mask, triggers, hits);
    return hits;
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                             QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits, const Transform* skipBelow) {
    hits.clear();
    if (!ValidQuery(origin, direction, 0, "Raycast") || std::isnan(maxDistance) || maxDistance <= 0) return 0;
    Impl& m = *impl_;
    m.SyncForQuery();
    ++queries_;
    // An infinite maxDistance is allowed and ends here as a finite reach. Hit fractions are
    // relative to this length: 0.3 of a 50 m reach is 15 m.
    const float reach = std::min(maxDistance, 2 * worldBoundsExtent);
    const Vector3 dir = direction.normalized();
    const btVector3 from = Bt(origin), to = Bt(origin + dir * reach);
    const btVector3 rayDir = (to - from).normalized();
    const std::vector<const btCollisionObject*>& objects = SweepCandidates(m, from, to, 0);
    const bool hitTriggers = WantTriggers(triggers, queriesHitTriggers);
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    auto test = [&](int slot, const btCollisionObject* obj, const btTransform& pose) {
        ColliderRec* r = m.Rec(slot);
        if (!r || !r->shape || !mask.Contains(r->collider->gameObject()->layer) || (r->trigger && !hitTriggers)) return;
        if (r->shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // Boxes (grounds, walls) exactly: a slab test in the box's frame.
            const auto* box = static_cast<const btBoxShape*>(r->shape.get());
            const btVector3 half = box->getHalfExtentsWithMargin();
            const btTransform inv = pose.inverse();
            // The segment is moved into the box's frame but not normalized, so enter and leave
            // stay fractions of the whole reach.
            const btVector3 o = inv * from, d = inv.getBasis() * (to - from);
            btScalar enter = 0, leave = 1;
            int axis = -1;
            btScalar sign = 0;
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(d[i]) < btScalar(1e-12)) {
                    if (o[i] < -half[i] || o[i] > half[i]) return;
                    continue;
                }
                // With half extent 1, start -5 and d = 10, t0 is 0.4 and t1 is 0.6; the entry is
                // through the low face, so the normal's sign is -1. Moving the other way swaps the
                // two, and the entry is through the high face, +1.
                btScalar t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
                btScalar s = -1;
                if (t0 > t1) {
                    std::swap(t0, t1);
                    s = 1;
                }
                // The last axis to be entered is the face that is hit. The strict comparison
                // against a start value of 0 leaves axis at -1 when the ray begins inside the box
                // or on its surface, and on an exact edge the lower axis keeps the normal.
                if (t0 > enter) {
                    enter = t0;
                    axis = i;
                    sign = s;
                }
                leave = std::min(leave, t1);
                if (enter > leave) return;
            }
            if (axis < 0) return;  // starts inside the box: not reported, as for other shapes
            btVector3 local(0, 0, 0);
            local[axis] = sign;
            RaycastHit h;
            h.point = En(from + (to - from) * enter);
            h.normal = En((pose.getBasis() * local).normalized());
            h.distance = enter * reach;
            h.collider = Ref<Collider>(r->collider);
            hits.push_back(std::move(h));
            return;
        }
        if (!MayReach(*r->shape, pose, from, to, 0)) return;
        const int type = r->shape->getShapeType();
        // The type has to be checked before the cast: a triangle mesh is not a btConvexShape.
        // Capsules and meshes go straight to the ray test.
        if ((type == HullShape::kShapeType || type == SPHERE_SHAPE_PROXYTYPE) &&
            SurelyMisses(*static_cast<const btConvexShape*>(r->shape.get()), pose, from, to))
            return;
        ClosestRay res(from, to);
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(obj), r->shape.get(), pose, res);
        if (!res.hasHit()) return;
        RaycastHit h;
        h.point = En(res.m_hitPointWorld);
        // A zero-length normal cannot be normalized, so the reversed ray stands in. The flip after
        // it keeps the reported normal from pointing along the ray, whichever side of a surface
        // was struck.
        btVector3 n = res.m_hitNormalWorld.length2() > 0 ? res.m_hitNormalWorld.normalized() : -rayDir;
        if (n.dot(rayDir) > 0) n = -n;
        h.normal = En(n);
        h.distance = res.m_closestHitFraction * reach;
        h.triangleIndex = res.triangle;
        h.collider = Ref<Collider>(r->collider);
        hits.push_back(std::move(h));
    };
    ForEachCandidateShape(m, objects, skipBelow, test);
    SortByDistance(hits);
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
    // The scratch vector keeps its capacity between calls, so once grown it needs no new storage.
    // All hits are still collected and sorted; the front one is the nearest.
    std::vector<RaycastHit>& hits = impl_->hitScratch;
    RaycastAll(origin, direction, maxDistance, mask, triggers, hits);
    if (hits.empty()) return false;
    // On a miss the caller's hit is left untouched; passing null asks only whether something was
    // hit.
    if (hit) *hit = hits.front();
    hits.clear();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    SphereCastAll(origin, radius, direction, maxDistance, mask, triggers, hits);
    return hits;
}

int PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, LayerMask mask,
                                QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits, const Transform* skipBelow) {
    hits.clear();
    if (!ValidQuery(origin, direction, radius, "SphereCast") || std::isnan(maxDistance) || maxDistance <= 0) return 0;
    Impl& m = *impl_;
    m.SyncForQuery();
    ++queries_;
    const float reach = std::min(maxDistance, 2 * worldBoundsExtent);
    const Vector3 dir = direction.normalized();
    const btVector3 from = Bt(origin), to = Bt(origin + dir * reach);
    // Radius 0 passes the check and is swept as a sphere of 0.1 mm.
    const btScalar r = std::max(radius, 1e-4f);
    btSphereShape sphere(r);
    const btVector3 rayDir = (to - from).normalized();
    // The sweep box is widened by the radius, otherwise objects that only the sphere's side
    // brushes would be missed.
    const std::vector<const btCollisionObject*>& objects = SweepCandidates(m, from, to, r);
    const bool hitTriggers = WantTriggers(triggers, queriesHitTriggers);
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    btSphereShape probe(r);
    auto test = [&](int slot, const btCollisionObject* obj, const btTransform& pose) {
        ColliderRec* rec = m.Rec(slot);
        if (!rec || !rec->shape || !mask.Contains(rec->collider->gameObject()->layer) || (rec->trigger && !hitTriggers)) return;
        if (!MayReach(*rec->shape, pose, from, to, r)) return;
        // Shapes the sphere already overlaps at the start are not hits.
        if (ProbeTouches(m, probe, fromT, obj, rec->shape.get(), pose)) return;
        btCollisionWorld::ClosestConvexResultCallback res(from, to);
        btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, const_cast<btCollisionObject*>(obj), rec->shape.get(), pose, res, 0);
        if (!res.hasHit()) return;
        RaycastHit h;
        h.point = En(res.m_hitPointWorld);
        btVector3 n = res.m_hitNormalWorld.length2() > 0 ? res.m_hitNormalWorld.normalized() : -rayDir;
        if (n.dot(rayDir) > 0) n = -n;
        h.normal = En(n);
        // How far the centre travels, not how far away the contact point is: a sphere of radius
        // 0.5 sent straight at a wall 10 m off reports about 9.5.
        h.distance = res.m_closestHitFraction * reach;
        h.collider = Ref<Collider>(rec->collider);
        hits.push_back(std::move(h));
    };
    ForEachCandidateShape(m, objects, skipBelow, test);
    SortByDistance(hits);
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, LayerMask mask,
                              QueryTriggerInteraction triggers, RaycastHit* hit) {
    std::vector<RaycastHit>& hits = impl_->hitScratch;
    SphereCastAll(origin, radius, direction, maxDistance, mask, triggers, hits);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    hits.clear();
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, mask, triggers, out);
    return out;
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                                std::vector<Collider*>& out) {
    out.clear();
    // Overlaps have no direction, so a unit vector fills that place and only the centre and radius
    // are really checked.
    if (!ValidQuery(center, Vector3::up(), radius, "OverlapSphere")) return 0;
    Impl& m = *impl_;
    m.SyncForQuery();
    ++queries_;
    const btScalar r = std::max(radius, 1e-4f);
    std::vector<const btCollisionObject*>& objects = m.candidates;
    objects.clear();
    AabbCollector cb;
    cb.out = &objects;
    m.broadphase->aabbTest(Bt(center) - btVector3(r, r, r), Bt(center) + btVector3(r, r, r), cb);
    const bool hitTriggers = WantTriggers(triggers, queriesHitTriggers);
    btSphereShape probe(r);
    const btTransform at(btQuaternion::getIdentity(), Bt(center));
    std::vector<int>& found = m.foundScratch;
    // Slots are gathered rather than collider pointers, because the sort below needs the id kept
    // in the slot's record.
    found.clear();
    auto test = [&](int slot, const btCollisionObject* obj, const btTransform& pose) {
        ColliderRec* rec = m.Rec(slot);
        if (!rec || !rec->shape || !mask.Contains(rec->collider->gameObject()->layer) || (rec->trigger && !hitTriggers)) return;
        if (MayReach(*rec->shape, pose, at.getOrigin(), at.getOrigin(), r) && ProbeTouches(m, probe, at, obj, rec->shape.get(), pose))
            found.push_back(slot);
    };
    ForEachCandidateShape(m, objects, nullptr, test);
    // In the order the colliders joined the world.
    std::sort(found.begin(), found.end(), [&](int a, int b) { return m.slots[static_cast<std::size_t>(a)].id < m.slots[static_cast<std::size_t>(b)].id; });
    for (int slot : found) out.push_back(m.slots[static_cast<std::size_t>(slot)].collider);
    return static_cast<int>(out.size());
}

} // namespace engine

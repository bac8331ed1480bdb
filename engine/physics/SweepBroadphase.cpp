#include "engine/physics/SweepBroadphase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

// Bullet's search stops as a hit once the gap is below this (m).
constexpr btScalar kTouch = 0.001f;
// Room for the search's normal, which its GJK finds only to a tolerance (rad, on the closing speed).
constexpr btScalar kNormalSlack = 5e-3f;
// Rotation Bullet reads from comparing a pose with itself, float noise that it still turns into
// angular motion (rad per step); an exact identity basis gives none.
constexpr btScalar kSpinSlack = 0.02f;

bool IsIdentity(const btMatrix3x3& m) {
    return m[0].x() == 1 && m[0].y() == 0 && m[0].z() == 0 && m[1].x() == 0 && m[1].y() == 1 && m[1].z() == 0 &&
           m[2].x() == 0 && m[2].y() == 0 && m[2].z() == 1;
}

} // namespace

SweepProbe::SweepProbe(const btVector3& from_, const btVector3& to, btScalar reach_)
    : from(from_), motion(to - from_), reach(reach_), travel(motion.length()),
      slack(1e-4f + 2e-6f * (std::fabs(from_.x()) + std::fabs(from_.y()) + std::fabs(from_.z()))) {}

bool SweepCannotReach(const SweepProbe& sweep, const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    const btVector3& from = sweep.from;
    const btVector3& motion = sweep.motion;
    const btScalar travel = sweep.travel;
    btScalar gap = 0;           // from the sphere's centre to the object, never more than the truth
    btScalar closing = travel;  // most the sphere can close that gap along the search's normal
    // Never less than the shape's angular motion disc, which costs a virtual box to work out.
    btScalar discAtMost = std::numeric_limits<btScalar>::infinity();
    const int type = shape->getShapeType();
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        const btVector3 d = from - pose.getOrigin();
        const btScalar len = d.length();
        if (!(len > 0)) return false;
        const btScalar radius = static_cast<const btSphereShape*>(shape)->getRadius();
        gap = len - radius;
        discAtMost = 1.7321f * std::fabs(radius);  // half its box's diagonal, sqrt(3) r
        closing = -motion.dot(d) / len + kNormalSlack * travel;
    } else if (type == BOX_SHAPE_PROXYTYPE) {
        const auto* box = static_cast<const btBoxShape*>(shape);
        const btVector3 half = box->getHalfExtentsWithMargin();
        discAtMost = 1.0001f * (std::fabs(half.x()) + std::fabs(half.y()) + std::fabs(half.z()));
        const btVector3 c = pose.invXform(from);
        btVector3 out(0, 0, 0);
        int outside = 0, axis = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar e = std::fabs(c[i]) - half[i];
            if (e > 0) {
                out[i] = e;
                ++outside;
                axis = i;
            }
        }
        gap = out.length();  // to the sharp box, which holds Bullet's rounded one
        if (outside == 1) {
            // Over a face and clear of its rounded rim: the search's normal is the face's.
            const btScalar rim = box->getMargin() + kTouch;
            bool flat = true;
            for (int i = 0; i < 3; ++i)
                if (i != axis && std::fabs(c[i]) > half[i] - rim) flat = false;
            if (flat) {
                btVector3 n(0, 0, 0);
                n[axis] = c[axis] > 0 ? 1 : -1;
                closing = -motion.dot(pose.getBasis() * n) + kNormalSlack * travel;
            }
        }
    } else if (shape->isConvex() || shape->isCompound()) {
        btVector3 lo, hi;
        shape->getAabb(pose, lo, hi);
        btVector3 out(0, 0, 0);
        for (int i = 0; i < 3; ++i) out[i] = std::max(btScalar(0), std::max(lo[i] - from[i], from[i] - hi[i]));
        gap = out.length();
    } else {
        return false;  // meshes and the like: no cheap bound
    }
    const btScalar slack = sweep.slack;
    const btScalar room = gap - sweep.reach - slack;
    if (!(room > std::max(kTouch, closing) * 1.001f + slack)) return false;
    // Only now the object's share of the angular motion, which costs more to bound: first with
    // the cheap bound of its disc, then, where that is not enough, with the disc itself.
    if (!shape->isCompound() && room > std::max(kTouch, closing + kSpinSlack * discAtMost) * 1.001f + slack) return true;
    btScalar spin = 0;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const btCollisionShape* child = compound->getChildShape(i);
            if (!child->isConvex()) return false;
            spin = std::max(spin, kSpinSlack * child->getAngularMotionDisc());
        }
    } else if (!IsIdentity(pose.getBasis())) {
        spin = kSpinSlack * shape->getAngularMotionDisc();
    }
    return room > std::max(kTouch, closing + spin) * 1.001f + slack;
}

namespace {

void StageRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0]) item->links[0]->links[1] = item->links[1];
    else list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

void StageAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

} // namespace

void SweepBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* /*dispatcher*/) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool collide = false;
    if (proxy->stage == STAGECOUNT) {
        // Resting in the fixed tree until now: back into the moving one.
        m_sets[1].remove(proxy->leaf);
        proxy->leaf = m_sets[0].insert(aabb, proxy);
        collide = true;
    } else {
        ++m_updates_call;
        if (Intersect(proxy->leaf->volume, aabb)) {
            // Moved: the leaf is refitted, fattened by the margin, only once the box leaves it.
            const btVector3 delta = aabbMin - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
                ++m_updates_done;
                collide = true;
            }
        } else {
            // Jumped clear of its old leaf.
            m_sets[0].update(proxy->leaf, aabb);
            ++m_updates_done;
            collide = true;
        }
    }
    StageRemove(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    StageAppend(proxy, m_stageRoots[m_stageCurrent]);
    if (collide) {
        m_needcleanup = true;
        if (!m_deferedcollide) {
            CollideLeaf(m_sets[1].m_root, proxy->leaf);
            CollideLeaf(m_sets[0].m_root, proxy->leaf);
        }
    }
}

namespace {

// Bullet's Intersect of a tree node's box with a box, with the same answer (no overlap when a
// bound is not a number), in one SSE compare per side where there is SSE.
struct BoxTest {
#if defined(__SSE__)
    explicit BoxTest(const btDbvtVolume& box)
        : lo(_mm_loadu_ps(box.Mins().m_floats)), hi(_mm_loadu_ps(box.Maxs().m_floats)) {}
    bool Meets(const btDbvtVolume& v) const {
        const __m128 below = _mm_cmple_ps(_mm_loadu_ps(v.Mins().m_floats), hi);
        const __m128 above = _mm_cmple_ps(lo, _mm_loadu_ps(v.Maxs().m_floats));
        return (_mm_movemask_ps(_mm_and_ps(below, above)) & 7) == 7;
    }
    __m128 lo, hi;
#else
    explicit BoxTest(const btDbvtVolume& box) : box_(box) {}
    bool Meets(const btDbvtVolume& v) const { return Intersect(v, box_); }
    const btDbvtVolume& box_;
#endif
};

} // namespace

template <class Offer>
void SweepBroadphase::ForEachOverlap(const btDbvtNode* root, const btDbvtNode* leaf, Offer&& offer) {
    const BoxTest box(leaf->volume);
    if (!root || root == leaf || !box.Meets(root->volume)) return;
    // Children are tested before they go on the stack, first then second, so the second is
    // walked first as in Bullet's walk; only nodes that meet the box are stacked.
    const btDbvtNode** stack = leafStack_.data();
    std::size_t depth = 0, room = leafStack_.size();
    stack[depth++] = root;
    while (depth) {
        const btDbvtNode* n = stack[--depth];
        if (n->isleaf()) {
            offer(static_cast<btBroadphaseProxy*>(n->data));
            continue;
        }
        if (depth + 2 > room) {
            leafStack_.resize(room * 2);
            stack = leafStack_.data();
            room = leafStack_.size();
        }
        const btDbvtNode* first = n->childs[0];
        const btDbvtNode* second = n->childs[1];
        if (first != leaf && box.Meets(first->volume)) stack[depth++] = first;
        if (second != leaf && box.Meets(second->volume)) stack[depth++] = second;
    }
}

void SweepBroadphase::CollideLeaf(const btDbvtNode* root, const btDbvtNode* leaf) {
    auto* leafProxy = static_cast<btBroadphaseProxy*>(leaf->data);
    ForEachOverlap(root, leaf, [&](btBroadphaseProxy* other) {
        cache_->addOverlappingPair(other, leafProxy);
        ++m_newpairs;
    });
}

std::size_t SweepBroadphase::AcceptedHome(const btBroadphaseProxy* p) const {
    // Proxies are 16-byte aligned: drop the low bits, then Fibonacci hashing picks the slot.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) >> 4;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> acceptedShift_);
}

void SweepBroadphase::MarkAccepted() {
    std::size_t size = 16;
    int shift = 60;
    while (size < accepted_.size() * 2) {
        size *= 2;
        --shift;
    }
    acceptedSet_.assign(size, nullptr);
    acceptedMask_ = size - 1;
    acceptedShift_ = shift;
    for (const btBroadphaseProxy* p : accepted_) {
        std::size_t i = AcceptedHome(p);
        while (acceptedSet_[i]) i = (i + 1) & acceptedMask_;
        acceptedSet_[i] = p;
    }
}

bool SweepBroadphase::WasAccepted(const btBroadphaseProxy* p) const {
    for (std::size_t i = AcceptedHome(p);; i = (i + 1) & acceptedMask_) {
        if (acceptedSet_[i] == p) return true;
        if (!acceptedSet_[i]) return false;
    }
}

void SweepBroadphase::Reinsert(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax, int group,
                               int mask, btDispatcher* dispatcher, const void* changed) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    // Bullet's destroyProxy, but for freeing the proxy.
    if (proxy->stage == STAGECOUNT) m_sets[1].remove(proxy->leaf);
    else m_sets[0].remove(proxy->leaf);
    StageRemove(proxy, m_stageRoots[proxy->stage]);
    const bool reuse = changed && group == proxy->m_collisionFilterGroup && mask == proxy->m_collisionFilterMask;
    const int oldId = proxy->m_uniqueId;
    if (reuse) {
        cache_->CopyPartners(proxy, accepted_);
        MarkAccepted();
    }
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    m_needcleanup = true;

    // Bullet's createProxy, on the same object.
    ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->m_collisionFilterGroup = group;
    proxy->m_collisionFilterMask = mask;
    proxy->stage = m_stageCurrent;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = m_sets[0].insert(aabb, proxy);
    StageAppend(proxy, m_stageRoots[m_stageCurrent]);
    if (m_deferedcollide) return;
    RefusedPairs& refused = cache_->refused();
    const int newId = proxy->m_uniqueId;
    const auto offer = [&](btBroadphaseProxy* other) {
        ++m_newpairs;
        if (reuse && other->m_clientObject != changed) {
            if (WasAccepted(other)) {
                cache_->AddAccepted(other, proxy);
                return;
            }
            if (refused.Contains(oldId, other->m_uniqueId)) {
                refused.Insert(newId, other->m_uniqueId);
                return;
            }
        }
        cache_->addOverlappingPair(other, proxy);
    };
    ForEachOverlap(m_sets[0].m_root, proxy->leaf, offer);
    ForEachOverlap(m_sets[1].m_root, proxy->leaf, offer);
}

} // namespace engine

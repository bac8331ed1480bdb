/*
 * Collides a compound shape with another body by running one child algorithm for each child near
 * it. Each processCollision first rebuilds the children if the compound's revision changed, then
 * refreshes old contacts, runs the children whose boxes overlap the other's, and finally frees the
 * algorithms of those that have moved away. live_ lists, in rising order, exactly the children
 * whose algorithm is set, and every step that adds or frees one must keep it so. The swapped flag
 * tells which of the two bodies is the compound.
 */
#include "engine/physics/CompoundPairAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <LinearMath/btAabbUtil2.h>

namespace engine {

namespace {
// Collects the leaves of a tree walk, to be processed once it is done. Children are processed in
// the walk's order all the same, and the walk's stack can be shared by every pair.
struct LeafList : btDbvt::ICollide {
    // Not owned; the array must outlive the walk.
    btAlignedObjectArray<int>* leaves;
    explicit LeafList(btAlignedObjectArray<int>* l) : leaves(l) {}
    void Process(const btDbvtNode* leaf) override { leaves->push_back(leaf->dataAsInt); }
};

// Scratch shared by every pair of this thread: the walk's stack and the children's manifolds while
// they are refreshed (neither is in use while a child's algorithm runs).
thread_local btNodeStack t_walkStack;
thread_local btManifoldArray t_manifolds;
} // namespace

btCollisionAlgorithm* CompoundPairAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                  const btCollisionObjectWrapper* body0,
                                                                                  const btCollisionObjectWrapper* body1) {
    // The memory comes from the dispatcher, hence the placement new; it must go back through
    // freeCollisionAlgorithm and never through delete.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CompoundPairAlgorithm));
    return new (mem) CompoundPairAlgorithm(ci, body0, body1, m_swapped);
}

CompoundPairAlgorithm::CompoundPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                             const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), sharedManifold_(ci.m_manifold), swapped_(swapped) {
    const btCollisionObjectWrapper* compoundWrap = swapped_ ? body1 : body0;
    btAssert(compoundWrap->getCollisionShape()->isCompound());
    // Remembered so that processCollision can tell when the compound's children have changed since
    // these algorithms were made.
    revision_ = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape())->getUpdateRevision();
    MakeChildren(body0, body1);
}

CompoundPairAlgorithm::~CompoundPairAlgorithm() { DropChildren(); }

// As Bullet: with a tree, children get their algorithm when first found near; without one, all
// of them now.
void CompoundPairAlgorithm::MakeChildren(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
    const btCollisionObjectWrapper* compoundWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* otherWrap = swapped_ ? body0 : body1;
    const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
    const int n = compound->getNumChildShapes();
    children_.resize(n);
    // Only the list is cleared and the entries below are overwritten, so algorithms still held
    // must have been freed by DropChildren beforehand.
    live_.resize(0);
    for (int i = 0; i < n; ++i) {
        children_[i] = Child{};
        if (compound->getDynamicAabbTree()) continue;
        // Bullet's child placement here is the compound's own; the child algorithms do not keep it.
        btCollisionObjectWrapper childWrap(compoundWrap, compound->getChildShape(i), compoundWrap->getCollisionObject(),
                                           compoundWrap->getWorldTransform(), -1, i);
        children_[i].algorithm = m_dispatcher->findAlgorithm(&childWrap, otherWrap, sharedManifold_, BT_CONTACT_POINT_ALGORITHMS);
        // i rises, so appending keeps the list sorted without AddLive.
        if (children_[i].algorithm) live_.push_back(i);
    }
}

void CompoundPairAlgorithm::DropChildren() {
    for (int k = 0; k < live_.size(); ++k) {
        Child& c = children_[live_[k]];
        // Destructor and release are separate calls because the dispatcher owns the memory.
        c.algorithm->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(c.algorithm);
        c.algorithm = nullptr;
    }
    live_.resize(0);
}

void CompoundPairAlgorithm::AddLive(int index) {
    live_.push_back(index);
    // Moves the new index down to its sorted place: adding 2 to {1, 4} gives {1, 4, 2}, then one
    // swap makes {1, 2, 4}. The caller makes sure the index is not in the list yet.
    for (int k = live_.size() - 1; k > 0 && live_[k - 1] > index; --k) live_.swap(k - 1, k);
}

void CompoundPairAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    for (int k = 0; k < live_.size(); ++k) children_[live_[k]].algorithm->getAllContactManifolds(manifolds);
}

btScalar CompoundPairAlgorithm::calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) {
    return 1;
}

void CompoundPairAlgorithm::Process(int index, const btCollisionObjectWrapper* compoundWrap, const btCollisionObjectWrapper* otherWrap,
                                    const btVector3& otherMin, const btVector3& otherMax, const btDispatcherInfo& info,
                                    btManifoldResult* result) {
    const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
    const btCollisionShape* childShape = compound->getChildShape(index);
    const btTransform childPose = compoundWrap->getWorldTransform() * compound->getChildTransform(index);
    // Zero for an ordinary contact pass; above zero, both the box test and the choice of algorithm
    // below work for closest points within that distance.
    const btScalar grow = result->m_closestPointDistanceThreshold;
    btVector3 childMin, childMax;
    childShape->getAabb(childPose, childMin, childMax);
    childMin -= btVector3(grow, grow, grow);
    childMax += btVector3(grow, grow, grow);
    // A veto leaves before the test is recorded, so the drop at the end of the pass works out this
    // child's box itself.
    if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(otherWrap->getCollisionShape(), childShape)) return;
    const bool overlapped = TestAabbAgainstAabb2(childMin, childMax, otherMin, otherMax);
    Child& c = children_[index];
    if (grow == 0) {  // the same test as the drop's after the walk: its answer is kept for it
        // Recorded only without growth, because the drop uses plain boxes and a grown box could
        // count as near when the plain one is not.
        c.testedIn = pass_;
        c.overlapped = overlapped;
    }
    if (!overlapped) return;

    btCollisionObjectWrapper childWrap(compoundWrap, childShape, compoundWrap->getCollisionObject(), childPose, -1, index);
    btCollisionAlgorithm* algorithm = nullptr;
    bool temporary = false;
    if (grow > 0) {
        // This algorithm gets no manifold and is not put in children_ or live_; it serves this one
        // query and is freed at the end of the function.
        algorithm = m_dispatcher->findAlgorithm(&childWrap, otherWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        temporary = true;
    } else {
        if (!c.algorithm) {
            // Created on first overlap and kept for later passes, so that its contacts persist.
            // Adding to live_ is fine here, as the callers loop over leaves_ or all children and
            // not over live_.
            c.algorithm = m_dispatcher->findAlgorithm(&childWrap, otherWrap, sharedManifold_, BT_CONTACT_POINT_ALGORITHMS);
            if (c.algorithm) AddLive(index);
        }
        algorithm = c.algorithm;
    }
    if (!algorithm) return;

    // The result reports the child's shape and index for the compound's side.
    const bool compoundIsBody0 = result->getBody0Internal() == compoundWrap->getCollisionObject();
    // childWrap lives on this function's stack, so the result must get its former wrapper back
    // before returning.
    const btCollisionObjectWrapper* saved = compoundIsBody0 ? result->getBody0Wrap() : result->getBody1Wrap();
    if (compoundIsBody0) {
        result->setBody0Wrap(&childWrap);
        result->setShapeIdentifiersA(-1, index);
    } else {
        result->setBody1Wrap(&childWrap);
        result->setShapeIdentifiersB(-1, index);
    }
    algorithm->processCollision(&childWrap, otherWrap, info, result);
    // The test still finds the right side, because childWrap carries the same collision object as
    // the compound's wrapper.
    if (result->getBody0Internal() == compoundWrap->getCollisionObject()) result->setBody0Wrap(saved);
    else result->setBody1Wrap(saved);
    if (temporary) {
        algorithm->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algorithm);
    }
}

void CompoundPairAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                             const btDispatcherInfo& info, btManifoldResult* result) {
    const btCollisionObjectWrapper* compoundWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* otherWrap = swapped_ ? body0 : body1;
    const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
    // Children added, removed or moved: start over.
    if (compound->getUpdateRevision() != revision_) {
        // The order matters: MakeChildren overwrites the entries, and the old algorithms could no
        // longer be freed after it.
        DropChildren();
        MakeChildren(body0, body1);
        revision_ = compound->getUpdateRevision();
    }
    if (children_.size() == 0) return;

    // Refresh the old contacts of every child that has an algorithm.
    for (int k = 0; k < live_.size(); ++k) {
        // getAllContactManifolds appends, so the list is emptied for each child to avoid
        // refreshing earlier ones again.
        t_manifolds.resize(0);
        children_[live_[k]].algorithm->getAllContactManifolds(t_manifolds);
        for (int m = 0; m < t_manifolds.size(); ++m) {
            if (!t_manifolds[m]->getNumContacts()) continue;
            // refreshContactPoints works on the manifold set in the result; it is cleared
            // afterwards so the children's algorithms do not start with a stale one.
            result->setPersistentManifold(t_manifolds[m]);
            result->refreshContactPoints();
            result->setPersistentManifold(nullptr);
        }
    }
    t_manifolds.resize(0);

    // Raised before any test, so entries from earlier passes, and new ones with testedIn 0, do not
    // count as tested in this pass.
    ++pass_;
    btVector3 otherMin, otherMax;
    otherWrap->getCollisionShape()->getAabb(otherWrap->getWorldTransform(), otherMin, otherMax);
    if (const btDbvt* tree = compound->getDynamicAabbTree()) {
        // The children whose boxes meet the other's box, taken into the compound's frame.
        const btTransform otherInCompound = compoundWrap->getWorldTransform().inverse() * otherWrap->getWorldTransform();
        // The tree holds boxes in the compound's own frame. With no rotation, a compound at x = 10
        // and another body at x = 12 put that body at x = 2 for the walk.
        btVector3 localMin, localMax;
        otherWrap->getCollisionShape()->getAabb(otherInCompound, localMin, localMax);
        const btScalar grow = result->m_closestPointDistanceThreshold;
        localMin -= btVector3(grow, grow, grow);
        localMax += btVector3(grow, grow, grow);
        const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(localMin, localMax);
        leaves_.resize(0);
        LeafList found(&leaves_);
        tree->collideTVNoStackAlloc(tree->m_root, bounds, t_walkStack, found);
        // The leaves are candidates only; Process tests each again with world-space boxes. The
        // list is a member and not thread scratch because it is still being read while child
        // algorithms run.
        for (int k = 0; k < leaves_.size(); ++k) Process(leaves_[k], compoundWrap, otherWrap, otherMin, otherMax, info, result);
    } else {
        for (int i = 0; i < children_.size(); ++i) Process(i, compoundWrap, otherWrap, otherMin, otherMax, info, result);
    }

    // Drop the algorithms of children whose box no longer meets the other's, in child order.
    int kept = 0;
    for (int k = 0; k < live_.size(); ++k) {
        const int i = live_[k];
        Child& c = children_[i];
        bool near = c.overlapped;
        // Reached by children the walk did not find, by vetoed ones and by passes with a grown
        // distance, all of which lack a fresh answer.
        if (c.testedIn != pass_) {
            btVector3 childMin, childMax;
            compound->getChildShape(i)->getAabb(compoundWrap->getWorldTransform() * compound->getChildTransform(i), childMin, childMax);
            near = TestAabbAgainstAabb2(childMin, childMax, otherMin, otherMax);
        }
        if (near) {
            // Packs the list in place. kept never passes k, so no unread entry is overwritten: {1,
            // 2, 4} with 2 dropped becomes {1, 4}, and the order holds.
            live_[kept++] = i;
        } else {
            c.algorithm->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(c.algorithm);
            c.algorithm = nullptr;
        }
    }
    live_.resize(kept);
}

} // namespace engine

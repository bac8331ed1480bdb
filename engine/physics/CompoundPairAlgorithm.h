#pragma once
// Bullet's algorithm for a compound body against a body of another kind, with its per-step
// bookkeeping done over the children that have an algorithm only (engine/physics only).
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>

namespace engine {

// Every node of a car meets the other cars' bodies, compounds of a few dozen children, and Bullet's
// compound algorithm walks all of those children twice per pair and step (to refresh their old
// contacts and to drop children no longer near) although one or two at most have an algorithm.
// This one does what it does, in the same order (so contacts, manifolds and their order are
// Bullet's): the refresh and the drop go over a sorted list of the children with an algorithm,
// the other body's box is found once instead of once per child, and a child whose box was just
// tested in the tree walk is not tested again. For pairs of compounds Bullet's own algorithm runs.
class CompoundPairAlgorithm : public btActivatingCollisionAlgorithm {
public:
    struct CreateFunc : public btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool swapped) { m_swapped = swapped; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

    // `swapped`: the compound is body1.
    CompoundPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, bool swapped);
    ~CompoundPairAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
    // Not used by the world's discrete steps (nor supported by Bullet's compound algorithm): 1.
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                   btManifoldResult* result) override;
    // The children's manifolds, in child order.
    void getAllContactManifolds(btManifoldArray& manifolds) override;

private:
    struct Child {
        btCollisionAlgorithm* algorithm = nullptr;
        int testedIn = 0;         // the pass whose tree walk tested this child's box, if it is this one
        bool overlapped = false;  // that test's answer
    };

    void MakeChildren(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1);
    void DropChildren();
    void AddLive(int index);
    void Process(int index, const btCollisionObjectWrapper* compoundWrap, const btCollisionObjectWrapper* otherWrap, const btVector3& otherMin,
                 const btVector3& otherMax, const btDispatcherInfo& info, btManifoldResult* result);

    btAlignedObjectArray<Child> children_;
    btAlignedObjectArray<int> live_;    // children with an algorithm, in child order
    btAlignedObjectArray<int> leaves_;  // children the tree walk found, in its order
    btPersistentManifold* sharedManifold_;
    int revision_;
    int pass_ = 0;
    bool swapped_;
};

} // namespace engine

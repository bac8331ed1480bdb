#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>

namespace engine {

// ======================= Islands for the solver =======================

namespace {

// The island a constraint belongs to: its first body's, or its second's when the first has none.
int ConstraintIsland(const btTypedConstraint& c) {
    const int a = c.getRigidBodyA().getIslandTag();
    return a >= 0 ? a : c.getRigidBodyB().getIslandTag();
}

// A constraint with its island, for sorting on the island alone.
struct IslandConstraint {
    int island;
    btTypedConstraint* constraint;
};

// The island a contact manifold belongs to, picked the same way.
int ManifoldIsland(const btPersistentManifold& m) {
    const int a = m.getBody0()->getIslandTag();
    return a >= 0 ? a : m.getBody1()->getIslandTag();
}

// A manifold with its island.
struct IslandManifold {
    int island;
    btPersistentManifold* manifold;
};

} // namespace

// Bullet's island callback, batch for batch: the constraints sorted by island with Bullet's own
// quicksort (on the islands worked out once, not at every comparison, so the order comes out the
// same), and each island's constraints found in that order by a search instead of a scan of all.
struct SleepAwareWorld::IslandBatches : btSimulationIslandManager::IslandCallback {
    btContactSolverInfo* info = nullptr;
    btConstraintSolver* solver = nullptr;
    btIDebugDraw* debug = nullptr;
    btDispatcher* dispatcher = nullptr;
    const btAlignedObjectArray<btTypedConstraint*>* all = nullptr;  // the world's constraints
    bool sortedThisStep = false;  // sorted when the first island needs them (islands are fixed by then)
    btAlignedObjectArray<IslandConstraint> sorted;
    std::vector<btTypedConstraint*> constraints;  // sorted by island
    std::vector<int> islands;                     // the island of each
    btAlignedObjectArray<IslandManifold> islandManifolds;  // the manifolds that take part, sorted by island
    std::vector<btPersistentManifold*> manifoldOrder;     // the same manifolds in that order
    btAlignedObjectArray<btCollisionObject*> islandBodies;  // the island being handed over
    // The batch being gathered.
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> batch;

    void Sort(const btAlignedObjectArray<btTypedConstraint*>& all) {
        const int n = all.size();
        sorted.resizeNoInitialize(n);
        for (int i = 0; i < n; ++i) sorted[i] = {ConstraintIsland(*all[i]), all[i]};
        sorted.quickSort([](const IslandConstraint& a, const IslandConstraint& b) { return a.island < b.island; });
        constraints.resize(static_cast<std::size_t>(n));
        islands.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            constraints[static_cast<std::size_t>(i)] = sorted[i].constraint;
            islands[static_cast<std::size_t>(i)] = sorted[i].island;
        }
    }

    void processIsland(btCollisionObject** islandBodies, int numBodies, btPersistentManifold** islandManifolds, int numManifolds,
                       int islandId) override {
        if (!sortedThisStep) {
            Sort(*all);
            sortedThisStep = true;
        }
        btTypedConstraint** everything = constraints.empty() ? nullptr : constraints.data();
        if (islandId < 0) {  // islands not split: everything in one solve
            solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, everything, static_cast<int>(constraints.size()),
                               *info, debug, dispatcher);
            return;
        }
        const auto first = std::lower_bound(islands.begin(), islands.end(), islandId);
        const auto last = std::upper_bound(first, islands.end(), islandId);
        btTypedConstraint** start = first == last ? nullptr : everything + (first - islands.begin());
        const int count = static_cast<int>(last - first);
        if (info->m_minimumSolverBatchSize <= 1) {
            solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, start, count, *info, debug, dispatcher);
            return;
        }
        for (int i = 0; i < numBodies; ++i) bodies.push_back(islandBodies[i]);
        for (int i = 0; i < numManifolds; ++i) manifolds.push_back(islandManifolds[i]);
        for (int i = 0; i < count; ++i) batch.push_back(start[i]);
        if (batch.size() + manifolds.size() > info->m_minimumSolverBatchSize) Flush();
    }

    // Solves the batch gathered so far (also when it is empty, as Bullet does).
    void Flush() {
        solver->solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(), manifolds.size() ? &manifolds[0] : nullptr,
                           manifolds.size(), batch.size() ? &batch[0] : nullptr, batch.size(), *info, debug, dispatcher);
        bodies.resize(0);
        manifolds.resize(0);
        batch.resize(0);
    }
};

namespace {

// Whether every body that could stir is asleep, kinematic ones included (Bullet marks those static
// too): then Bullet's island pass would keep every island asleep, wake nothing and solve nothing
// (and the island grouping it sorts is built afresh next step), so it can be left out.
bool AllAsleep(const btCollisionObjectArray& objects) {
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& o = *objects[i];
        if ((!o.isStaticObject() || o.isKinematicObject()) && o.getActivationState() != ISLAND_SLEEPING) return false;
    }
    return true;
}

} // namespace

// Bullet's buildAndProcessIslands step for step (the islands put to sleep or woken as a whole, the
// manifolds that take part picked and sorted by island with Bullet's quicksort, each island handed
// over with its manifolds), with each manifold's island worked out once instead of at every comparison.
void SleepAwareWorld::BuildAndProcessIslands(IslandBatches& b) {
    btCollisionWorld* world = getCollisionWorld();
    btDispatcher* dispatcher = world->getDispatcher();
    btSimulationIslandManager& manager = *m_islandManager;
    if (world->getDispatchInfo().m_deterministicOverlappingPairs) {  // another manifold order: Bullet's own
        manager.buildAndProcessIslands(dispatcher, world, &b);
        return;
    }
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    if (manager.getSplitIslands() && AllAsleep(objects)) return;
    if (islandsLeftOut_) btDiscreteDynamicsWorld::calculateSimulationIslands();  // something woke since
    btUnionFind& find = manager.getUnionFind();
    find.sortIslands();
    const int numElements = find.getNumElements();
    for (int start = 0, end = 0; start < numElements; start = end) {
        const int island = find.getElement(start).m_id;
        for (end = start + 1; end < numElements && find.getElement(end).m_id == island; ++end) {
        }
        bool allSleeping = true;
        for (int k = start; k < end && allSleeping; ++k) {
            const btCollisionObject& o = *objects[find.getElement(k).m_sz];
            if (o.getIslandTag() == island && (o.getActivationState() == ACTIVE_TAG || o.getActivationState() == DISABLE_DEACTIVATION))
                allSleeping = false;
        }
        for (int k = start; k < end; ++k) {
            btCollisionObject& o = *objects[find.getElement(k).m_sz];
            if (o.getIslandTag() != island) continue;
            if (allSleeping) {
                o.setActivationState(ISLAND_SLEEPING);
            } else if (o.getActivationState() == ISLAND_SLEEPING) {
                o.setActivationState(WANTS_DEACTIVATION);
                o.setDeactivationTime(0.f);
            }
        }
    }
    // Manifolds with an awake body take part; a kinematic body wakes what it touches.
    b.islandManifolds.resize(0);
    const int numManifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < numManifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!((o0 && o0->getActivationState() != ISLAND_SLEEPING) || (o1 && o1->getActivationState() != ISLAND_SLEEPING))) continue;
        if (o0->isKinematicObject() && o0->getActivationState() != ISLAND_SLEEPING && o0->hasContactResponse()) o1->activate();
        if (o1->isKinematicObject() && o1->getActivationState() != ISLAND_SLEEPING && o1->hasContactResponse()) o0->activate();
        if (manager.getSplitIslands() && dispatcher->needsResponse(o0, o1)) b.islandManifolds.push_back({ManifoldIsland(*m), m});
    }
    if (!manager.getSplitIslands()) {
        b.processIsland(objects.size() ? &objects[0] : nullptr, objects.size(), dispatcher->getInternalManifoldPointer(), numManifolds, -1);
        return;
    }
    b.islandManifolds.quickSort([](const IslandManifold& x, const IslandManifold& y) { return x.island < y.island; });
    const int numIslandManifolds = b.islandManifolds.size();
    b.manifoldOrder.resize(static_cast<std::size_t>(numIslandManifolds));
    for (int i = 0; i < numIslandManifolds; ++i) b.manifoldOrder[static_cast<std::size_t>(i)] = b.islandManifolds[i].manifold;
    int firstManifold = 0;
    for (int start = 0, end = 0; start < numElements; start = end) {
        const int island = find.getElement(start).m_id;
        bool sleeping = true;
        b.islandBodies.resize(0);
        for (end = start; end < numElements && find.getElement(end).m_id == island; ++end) {
            btCollisionObject* o = objects[find.getElement(end).m_sz];
            b.islandBodies.push_back(o);
            if (o->isActive()) sleeping = false;
        }
        int count = 0;
        if (firstManifold < numIslandManifolds && b.islandManifolds[firstManifold].island == island) {
            count = 1;
            while (firstManifold + count < numIslandManifolds && b.islandManifolds[firstManifold + count].island == island) ++count;
        }
        btPersistentManifold** manifolds = count ? &b.manifoldOrder[static_cast<std::size_t>(firstManifold)] : nullptr;
        if (!sleeping) b.processIsland(&b.islandBodies[0], b.islandBodies.size(), manifolds, count, island);
        firstManifold += count;
    }
}

// The islands of a world where everything sleeps are left unbuilt: nothing reads them before the
// next step that has a body awake, which builds them afresh (and the solve builds them if a body
// woke in between). Each body's tags and hit fraction stay as the last build left them.
void SleepAwareWorld::calculateSimulationIslands() {
    islandsLeftOut_ = m_islandManager->getSplitIslands() && !getDispatchInfo().m_deterministicOverlappingPairs &&
                      AllAsleep(getCollisionObjectArray());
    if (!islandsLeftOut_) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

SleepAwareWorld::SleepAwareWorld(PhysicsWorld::Impl& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                 btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(&owner),
      islandBatches_(std::make_unique<IslandBatches>()) {}

SleepAwareWorld::~SleepAwareWorld() = default;

void SleepAwareWorld::solveConstraints(btContactSolverInfo& info) {
    IslandBatches& b = *islandBatches_;
    b.all = &m_constraints;
    b.sortedThisStep = false;
    b.info = &info;
    b.solver = m_constraintSolver;
    b.debug = getDebugDrawer();
    b.dispatcher = getCollisionWorld()->getDispatcher();
    b.bodies.resize(0);
    b.manifolds.resize(0);
    b.batch.resize(0);
    m_constraintSolver->prepareSolve(getCollisionWorld()->getNumCollisionObjects(), getCollisionWorld()->getDispatcher()->getNumManifolds());
    BuildAndProcessIslands(b);
    b.Flush();
    m_constraintSolver->allSolved(info, m_debugDrawer);
}

} // namespace engine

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

} // namespace

// Bullet's island callback, batch for batch: the constraints sorted by island with Bullet's own
// quicksort (on the islands worked out once, not at every comparison, so the order comes out the
// same), and each island's constraints found in that order by a search instead of a scan of all.
struct SleepAwareWorld::IslandBatches : btSimulationIslandManager::IslandCallback {
    btContactSolverInfo* info = nullptr;
    btConstraintSolver* solver = nullptr;
    btIDebugDraw* debug = nullptr;
    btDispatcher* dispatcher = nullptr;
    btAlignedObjectArray<IslandConstraint> sorted;
    std::vector<btTypedConstraint*> constraints;  // sorted by island
    std::vector<int> islands;                     // the island of each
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
        btTypedConstraint** all = constraints.empty() ? nullptr : constraints.data();
        if (islandId < 0) {  // islands not split: everything in one solve
            solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, all, static_cast<int>(constraints.size()),
                               *info, debug, dispatcher);
            return;
        }
        const auto first = std::lower_bound(islands.begin(), islands.end(), islandId);
        const auto last = std::upper_bound(first, islands.end(), islandId);
        btTypedConstraint** start = first == last ? nullptr : all + (first - islands.begin());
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

SleepAwareWorld::SleepAwareWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                                 btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), islandBatches_(std::make_unique<IslandBatches>()) {}

SleepAwareWorld::~SleepAwareWorld() = default;

void SleepAwareWorld::solveConstraints(btContactSolverInfo& info) {
    IslandBatches& b = *islandBatches_;
    b.Sort(m_constraints);
    b.info = &info;
    b.solver = m_constraintSolver;
    b.debug = getDebugDrawer();
    b.dispatcher = getCollisionWorld()->getDispatcher();
    b.bodies.resize(0);
    b.manifolds.resize(0);
    b.batch.resize(0);
    m_constraintSolver->prepareSolve(getCollisionWorld()->getNumCollisionObjects(), getCollisionWorld()->getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getCollisionWorld()->getDispatcher(), getCollisionWorld(), &b);
    b.Flush();
    m_constraintSolver->allSolved(info, m_debugDrawer);
}

} // namespace engine

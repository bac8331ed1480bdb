#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/PhysicsWorldLanes.h"

#include <algorithm>

namespace engine {

namespace {

using namespace lanes;

// Bullet's sequential impulse solver plus our joints, solved in the same passes as the contacts,
// with per-joint mass scales; and the per-point contact filter (layers, ignored pairs, triggers
// inside compound bodies).
class Solver : public btSequentialImpulseConstraintSolver {
public:
    explicit Solver(PhysicsWorld::Impl* m) : m_(m) {}

    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debug, btDispatcher* dispatcher) override {
        m_->FilterManifolds(manifolds, numManifolds);
        btPersistentManifold** list = m_->filteredManifolds.empty() ? nullptr : m_->filteredManifolds.data();
        const btScalar r = btSequentialImpulseConstraintSolver::solveGroup(
            bodies, numBodies, list, static_cast<int>(m_->filteredManifolds.size()), constraints, numConstraints, info, debug,
            dispatcher);
        m_->RestoreScratch();
        return r;
    }

protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debug) override {
        const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug);
        m_->rows.clear();
        m_->rowBlocks.clear();
        // Bodies have moved since the last solve.
        ++m_->jointSolve;
        m_->connectedMass.body = nullptr;
        onlyJoints_ = true;
        for (int i = 0; i < numConstraints; ++i) {
            btTypedConstraint* c = constraints[i];
            if (c->getUserConstraintType() != kJointConstraintType) onlyJoints_ = false;
            if (c->getUserConstraintType() != kJointConstraintType || !c->isEnabled()) continue;
            auto* jc = static_cast<JointConstraint*>(c);
            const int a = getOrInitSolverBody(c->getRigidBodyA(), info.m_timeStep);
            const int b = getOrInitSolverBody(c->getRigidBodyB(), info.m_timeStep);
            const bool plainA = PlainBody(m_tmpSolverBodyPool[a]), plainB = PlainBody(m_tmpSolverBodyPool[b]);
            const int begin = static_cast<int>(m_->rows.size());
            m_->AddJointRows(*jc->joint, a, b, plainA, plainB, &m_tmpSolverBodyPool[0], info.m_timeStep);
            const int end = static_cast<int>(m_->rows.size());
            if (end == begin) continue;
            JointRowBlock& block = m_->rowBlocks.emplace_back();
            block.bodyA = a;
            block.bodyB = b;
            block.begin = begin;
            block.end = end;
            block.plain = a != b && plainA && plainB;
            // What the block needs of its bodies for the whole solve (a solver body's velocity and
            // external impulse are set once, when it joins the pool): their sums, in lanes.
            const btSolverBody& A = m_tmpSolverBodyPool[a];
            const btSolverBody& B = m_tmpSolverBodyPool[b];
            Store(block.base, Transpose(Load(A.m_linearVelocity) + Load(A.m_externalForceImpulse),
                                        Load(A.m_angularVelocity) + Load(A.m_externalTorqueImpulse),
                                        Load(B.m_linearVelocity) + Load(B.m_externalForceImpulse),
                                        Load(B.m_angularVelocity) + Load(B.m_externalTorqueImpulse)));
        }
        laneContacts_ = LaneContacts(info);
        // The runs of plain blocks on one body B, counted from the back.
        for (std::size_t i = m_->rowBlocks.size(); i-- > 0;) {
            JointRowBlock& block = m_->rowBlocks[i];
            const JointRowBlock* next = i + 1 < m_->rowBlocks.size() ? &m_->rowBlocks[i + 1] : nullptr;
            block.run = next && block.plain && next->plain && next->bodyB == block.bodyB ? next->run + 1 : 1;
        }
        return r;
    }

    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debug) override {
        // Our joints first, like Bullet's own joints: the contacts that follow have the last word,
        // so a light body held by a joint against a wall does not sink into it.
        btScalar residual = 0;
        btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
        JointRow* rows = m_->rows.data();
        const JointRowBlock* blocks = m_->rowBlocks.data();
        const JointRowBlock* const blocksEnd = blocks + m_->rowBlocks.size();
        while (blocks != blocksEnd) {
            if (!blocks->plain) {
                btSolverBody& A = pool[blocks->bodyA];
                btSolverBody& B = pool[blocks->bodyB];
                for (int i = blocks->begin; i < blocks->end; ++i) SolveRow(rows[i], A, B, residual);
                ++blocks;
                continue;
            }
            // Plain joints in a row on the same body B (a car's nodes on its body).
            const JointRowBlock* run = blocks + blocks->run;
            SolvePlainRun(blocks, run, rows, pool, residual);
            blocks = run;
        }
        // Our constraints have no rows of Bullet's: its pass over them does nothing.
        if (laneContacts_) residual += SolveContactRows(iteration, info);
        else
            residual += btSequentialImpulseConstraintSolver::solveSingleIteration(
                iteration, bodies, numBodies, manifolds, numManifolds, constraints, onlyJoints_ ? 0 : numConstraints, info, debug);
        m_leastSquaresResidual = residual;
        return residual;
    }

    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) override {
        for (const JointRowBlock& block : m_->rowBlocks) {
            PhysicsJoint& j = *m_->rows[static_cast<std::size_t>(block.begin)].joint;
            std::fill(std::begin(j.warm), std::end(j.warm), btScalar(0));
            // The sums are kept in locals through the block (the row stores cannot touch them).
            btVector3 linear = j.linearImpulse, angular = j.angularImpulse;
            for (int i = block.begin; i < block.end; ++i) {
                const JointRow& row = m_->rows[static_cast<std::size_t>(i)];
                if (row.angular) angular += Column(row.j, 1) * row.accum;
                else linear += Column(row.j, 0) * row.accum;
                j.warm[row.slot] = row.accum;
            }
            j.linearImpulse = linear;
            j.angularImpulse = angular;
        }
        m_->rows.clear();
        m_->rowBlocks.clear();
        const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
        // Speed caps: absurd impulses cannot carry a body out of the world in one step.
        for (int i = 0; i < numBodies; ++i) {
            btRigidBody* body = btRigidBody::upcast(bodies[i]);
            if (!body || body->getInvMass() == 0 || body->getUserIndex() != kKindBody) continue;
            m_->ClampVelocity(*static_cast<PhysicsBody*>(body->getUserPointer()));
        }
        return r;
    }

private:
    // One row on any two solver bodies; adds its share to the residual.
    static void SolveRow(JointRow& row, btSolverBody& A, btSolverBody& B, btScalar& residual) {
        const btVector3 vA = A.m_linearVelocity + A.m_externalForceImpulse + A.internalGetDeltaLinearVelocity();
        const btVector3 wA = A.m_angularVelocity + A.m_externalTorqueImpulse + A.internalGetDeltaAngularVelocity();
        const btVector3 vB = B.m_linearVelocity + B.m_externalForceImpulse + B.internalGetDeltaLinearVelocity();
        const btVector3 wB = B.m_angularVelocity + B.m_externalTorqueImpulse + B.internalGetDeltaAngularVelocity();
        const btScalar jv = Column(row.j, 0).dot(vA) + Column(row.j, 1).dot(wA) + Column(row.j, 2).dot(vB) + Column(row.j, 3).dot(wB);
        const btScalar delta = RowImpulse(row, jv, residual);
        A.internalApplyImpulse(Column(row.m, 0), Column(row.m, 1), delta);
        B.internalApplyImpulse(Column(row.m, 2), Column(row.m, 3), delta);
    }

    // Plain blocks [first, last) on one body B: the same arithmetic as SolveRow with the unit factors
    // and the fixed velocities taken out, done on four lanes at once (each lane the same float
    // operation as the scalar code), on the bodies' velocity changes held in locals by component
    // (lanes: linear A, angular A, linear B, angular B), B's through the whole run (no block's body A
    // is B). An angular row's linear parts are zero: their products can change only the sign of a zero.
    static void SolvePlainRun(const JointRowBlock* first, const JointRowBlock* last, JointRow* rows, btSolverBody* pool,
                              btScalar& residual) {
        btSolverBody& B = pool[first->bodyB];
        const F4 zero{0, 0, 0, 0};
        Components dv = Transpose(zero, zero, Load(B.internalGetDeltaLinearVelocity()), Load(B.internalGetDeltaAngularVelocity()));
        btScalar sum = residual;  // kept in a register: the row stores cannot touch it
        for (const JointRowBlock* block = first; block != last; ++block) {
            btSolverBody& A = pool[block->bodyA];
            const F4 vA = Load(A.internalGetDeltaLinearVelocity()), wA = Load(A.internalGetDeltaAngularVelocity());
            const F4 xy = __builtin_shufflevector(vA, wA, 0, 4, 1, 5);  // vx wx vy wy
            const F4 z = __builtin_shufflevector(vA, wA, 2, 6, 3, 7);   // vz wz . .
            dv.x = __builtin_shufflevector(xy, dv.x, 0, 1, 6, 7);
            dv.y = __builtin_shufflevector(xy, dv.y, 2, 3, 6, 7);
            dv.z = __builtin_shufflevector(z, dv.z, 0, 1, 6, 7);
            const Components base = Load(block->base);
            for (JointRow *row = rows + block->begin, *end = rows + block->end; row != end; ++row) {
                const Components J = Load(row->j);
                const F4 dots = J.x * (base.x + dv.x) + J.y * (base.y + dv.y) + J.z * (base.z + dv.z);
                const btScalar delta = RowImpulse(*row, dots[0] + dots[1] + dots[2] + dots[3], sum);
                const F4 d = Splat(delta);
                const Components M = Load(row->m);
                dv.x += M.x * d;
                dv.y += M.y * d;
                dv.z += M.z * d;
            }
            const F4 xyA = __builtin_shufflevector(dv.x, dv.y, 0, 4, 1, 5);  // vx vy wx wy
            Store3(A.internalGetDeltaLinearVelocity(), __builtin_shufflevector(xyA, dv.z, 0, 1, 4, 4));
            Store3(A.internalGetDeltaAngularVelocity(), __builtin_shufflevector(xyA, dv.z, 2, 3, 5, 5));
        }
        residual = sum;
        const F4 xyB = __builtin_shufflevector(dv.x, dv.y, 2, 6, 3, 7);
        Store3(B.internalGetDeltaLinearVelocity(), __builtin_shufflevector(xyB, dv.z, 0, 1, 6, 6));
        Store3(B.internalGetDeltaAngularVelocity(), __builtin_shufflevector(xyB, dv.z, 2, 3, 7, 7));
    }

    // Whether Bullet's pass over the contact rows may be done here instead: only its contact,
    // friction and rolling friction rows to solve, with its scalar row solvers (set together with
    // the split impulse one), in its own order, friction after all the contacts.
    bool LaneContacts(const btContactSolverInfo& info) {
        return onlyJoints_ && m_tmpSolverNonContactConstraintPool.size() == 0 &&
               !(info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) &&
               m_resolveSingleConstraintRowGeneric == getScalarConstraintRowSolverGeneric() &&
               m_resolveSingleConstraintRowLowerLimit == getScalarConstraintRowSolverLowerLimit();
    }

    // Bullet's split impulse passes (the contacts' push out of penetration, on the bodies' push and
    // turn velocities) done the same way when the contact rows are ours (Bullet's debug count of
    // these pushes is not kept).
    void solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                                       int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                                       const btContactSolverInfo& info, btIDebugDraw* debug) override {
        if (!laneContacts_) {
            btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySplitImpulseIterations(
                bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debug);
            return;
        }
        if (!info.m_splitImpulse) return;
        btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
        const int numContacts = m_tmpSolverContactConstraintPool.size();
        for (int iteration = 0; iteration < info.m_numIterations; ++iteration) {
            btScalar residual = 0;
            for (int j = 0; j < numContacts; ++j) {
                btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
                const btScalar r = PushRow(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
                residual = btMax(residual, r * r);
            }
            if (residual <= info.m_leastSquaresResidualThreshold || iteration >= info.m_numIterations - 1) break;
        }
    }

    // Bullet's solveSingleIteration for contacts only: the contact rows, then the friction rows
    // bounded by their contact's impulse, then rolling friction; returns the largest squared residual.
    btScalar SolveContactRows(int iteration, const btContactSolverInfo& info) {
        btScalar residual = 0;
        if (iteration >= info.m_numIterations) return residual;
        btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
        const int numContacts = m_tmpSolverContactConstraintPool.size();
        for (int j = 0; j < numContacts; ++j) {
            btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
            const btScalar r = ContactRow<false>(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
            residual = btMax(residual, r * r);
        }
        const int numFriction = m_tmpSolverContactFrictionConstraintPool.size();
        for (int j = 0; j < numFriction; ++j) {
            btSolverConstraint& c = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
            const btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
            if (!(total > btScalar(0))) continue;
            c.m_lowerLimit = -(c.m_friction * total);
            c.m_upperLimit = c.m_friction * total;
            const btScalar r = ContactRow<true>(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
            residual = btMax(residual, r * r);
        }
        const int numRolling = m_tmpSolverContactRollingFrictionConstraintPool.size();
        for (int j = 0; j < numRolling; ++j) {
            btSolverConstraint& c = m_tmpSolverContactRollingFrictionConstraintPool[j];
            const btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
            if (!(total > btScalar(0))) continue;
            btScalar magnitude = c.m_friction * total;
            if (magnitude > c.m_friction) magnitude = c.m_friction;
            c.m_lowerLimit = -magnitude;
            c.m_upperLimit = magnitude;
            const btScalar r = ContactRow<true>(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
            residual = btMax(residual, r * r);
        }
        return residual;
    }

    // Bullet's scalar contact row (its lower limit only) or generic row (both limits); returns the
    // row's residual.
    template <bool kUpperLimit>
    static btScalar ContactRow(btSolverBody& A, btSolverBody& B, btSolverConstraint& c) {
        return BulletRow<kUpperLimit>(A.internalGetDeltaLinearVelocity(), A.internalGetDeltaAngularVelocity(), A,
                                      B.internalGetDeltaLinearVelocity(), B.internalGetDeltaAngularVelocity(), B, c, c.m_rhs,
                                      c.m_appliedImpulse);
    }
    // Bullet's scalar split impulse row: a contact still sinking in pushes its bodies apart, on
    // their push and turn velocities; returns the row's residual.
    static btScalar PushRow(btSolverBody& A, btSolverBody& B, btSolverConstraint& c) {
        if (!c.m_rhsPenetration) return btScalar(btScalar(0) * (1. / c.m_jacDiagABInv));
        return BulletRow<false>(A.internalGetPushVelocity(), A.internalGetTurnVelocity(), A, B.internalGetPushVelocity(),
                                B.internalGetTurnVelocity(), B, c, c.m_rhsPenetration, c.m_appliedPushImpulse);
    }
    // One of Bullet's scalar rows on the bodies' velocities vA, wA and vB, wB (their velocity
    // changes, or their push and turn velocities), toward rhs with the impulse so far in applied:
    // the four dot products side by side, each lane the same float operation, the residual as
    // Bullet works it out.
    template <bool kUpperLimit>
    static btScalar BulletRow(btVector3& vA, btVector3& wA, const btSolverBody& A, btVector3& vB, btVector3& wB,
                              const btSolverBody& B, const btSolverConstraint& c, btScalar rhs, btScalar& applied) {
        const F4 n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
        const F4 d = Dots(n1 * Load(vA), Load(c.m_relpos1CrossNormal) * Load(wA), n2 * Load(vB), Load(c.m_relpos2CrossNormal) * Load(wB));
        btScalar delta = rhs - applied * c.m_cfm;
        delta -= (d[0] + d[1]) * c.m_jacDiagABInv;
        delta -= (d[2] + d[3]) * c.m_jacDiagABInv;
        const btScalar sum = applied + delta;
        if (sum < c.m_lowerLimit) {
            delta = c.m_lowerLimit - applied;
            applied = c.m_lowerLimit;
        } else if (kUpperLimit && sum > c.m_upperLimit) {
            delta = c.m_upperLimit - applied;
            applied = c.m_upperLimit;
        } else {
            applied = sum;
        }
        ApplyImpulse(vA, wA, A, n1, c.m_angularComponentA, delta);
        ApplyImpulse(vB, wB, B, n2, c.m_angularComponentB, delta);
        return btScalar(delta * (1. / c.m_jacDiagABInv));
    }
    // btSolverBody::internalApplyImpulse (or internalApplyPushImpulse) on v and w of normal n scaled
    // by the body's inverse mass, in lanes.
    static void ApplyImpulse(btVector3& v, btVector3& w, const btSolverBody& s, F4 n, const btVector3& angular, btScalar impulse) {
        if (!s.m_originalBody) return;
        const F4 d = Splat(impulse);
        Store3(v, Load(v) + n * Load(s.internalGetInvMass()) * d * Load(s.m_linearFactor));
        Store3(w, Load(w) + Load(angular) * (d * Load(s.m_angularFactor)));
    }

    // The row's impulse change for relative velocity jv, within its bounds; adds its share to the residual.
    static btScalar RowImpulse(JointRow& row, btScalar jv, btScalar& residual) {
        btScalar delta = -(jv + row.bias + row.gamma * row.accum) * row.invEffMass;
        const btScalar next = btClamped(row.accum + delta, row.lo, row.hi);
        delta = next - row.accum;
        row.accum = next;
        residual += delta * delta * row.residualWeight;
        return delta;
    }

    PhysicsWorld::Impl* m_;
    bool onlyJoints_ = true;  // every constraint of this solve is one of our joints
    bool laneContacts_ = false;  // this solve's contact rows are solved here (LaneContacts)
};

} // namespace

std::unique_ptr<btSequentialImpulseConstraintSolver> MakeJointSolver(PhysicsWorld::Impl& m) { return std::make_unique<Solver>(&m); }

// ======================= Contact filtering in the solver =======================

void PhysicsWorld::Impl::FilterManifolds(btPersistentManifold** manifolds, int n) {
    filteredManifolds.clear();
    scratchUsed.clear();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = manifolds[i];
        const int np = m->getNumContacts();
        int keep[MANIFOLD_CACHE_SIZE];
        int kept = 0;
        for (int k = 0; k < np; ++k)
            if (PointResponds(m->getContactPoint(k))) keep[kept++] = k;
        if (kept == np) {
            filteredManifolds.push_back(m);
            continue;
        }
        if (kept == 0) continue;
        // Some points of this pair of bodies must not push (a trigger or ignored child): solve a copy
        // holding only the others and hand the solver's impulses back afterwards.
        if (scratchUsed.size() == scratchManifolds.size())
            scratchManifolds.push_back(std::make_unique<btPersistentManifold>());
        btPersistentManifold* s = scratchManifolds[scratchUsed.size()].get();
        s->clearManifold();
        s->setBodies(m->getBody0(), m->getBody1());
        s->setContactBreakingThreshold(m->getContactBreakingThreshold());
        s->setContactProcessingThreshold(m->getContactProcessingThreshold());
        ScratchMap map{m, s, {}, kept};
        for (int k = 0; k < kept; ++k) {
            map.map[k] = keep[k];
            s->addManifoldPoint(m->getContactPoint(keep[k]));
        }
        scratchUsed.push_back(map);
        filteredManifolds.push_back(s);
    }
}

void PhysicsWorld::Impl::RestoreScratch() {
    for (const ScratchMap& map : scratchUsed) {
        for (int k = 0; k < map.count && k < map.scratch->getNumContacts(); ++k)
            map.original->getContactPoint(map.map[k]) = map.scratch->getContactPoint(k);
        map.scratch->clearManifold();
    }
    scratchUsed.clear();
}

} // namespace engine

#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

static_assert(sizeof(btScalar) == sizeof(float) && sizeof(btVector3) == 4 * sizeof(float), "rows are solved in float lanes");

// Four float lanes (the compiler's vector type: SSE, NEON or plain floats); a vector's x, y, z
// sit in lanes 0-2 (Bullet does not align its vectors on every platform: loads are unaligned).
using F4 = float __attribute__((vector_size(16)));

inline F4 Load(const btVector3& v) {
    F4 r;
    std::memcpy(&r, v.m_floats, sizeof r);
    return r;
}
// x, y and z only (x and y as one 8-byte store; no round trip through memory for z).
inline void Store3(btVector3& v, F4 x) {
    std::memcpy(v.m_floats, &x, 2 * sizeof(float));
    v.m_floats[2] = x[2];
}
inline void Store(btVector3& v, F4 x) { std::memcpy(v.m_floats, &x, sizeof x); }
inline F4 Splat(float x) { return F4{x, x, x, x}; }
// btVector3::cross in lanes.
inline F4 Cross(F4 a, F4 b) {
    return __builtin_shufflevector(a, a, 1, 2, 0, 3) * __builtin_shufflevector(b, b, 2, 0, 1, 3) -
           __builtin_shufflevector(a, a, 2, 0, 1, 3) * __builtin_shufflevector(b, b, 1, 2, 0, 3);
}
// btQuaternion's product a * b in lanes: x, y, z are ((p + q) + r) - s as in Bullet, and w's
// ((p - q) - r) - s is the same with q and r negated (exact).
inline btQuaternion QMul(const btQuaternion& a, const btQuaternion& b) {
    F4 qa, qb;
    std::memcpy(&qa, static_cast<const btScalar*>(a), sizeof qa);
    std::memcpy(&qb, static_cast<const btScalar*>(b), sizeof qb);
    const F4 wFlip{1, 1, 1, -1};
    const F4 p = Splat(qa[3]) * qb;
    const F4 q = __builtin_shufflevector(qa, qa, 0, 1, 2, 0) * __builtin_shufflevector(qb, qb, 3, 3, 3, 0) * wFlip;
    const F4 r = __builtin_shufflevector(qa, qa, 1, 2, 0, 1) * __builtin_shufflevector(qb, qb, 2, 0, 1, 1) * wFlip;
    const F4 t = __builtin_shufflevector(qa, qa, 2, 0, 1, 2) * __builtin_shufflevector(qb, qb, 1, 2, 0, 2);
    const F4 m = p + q + r - t;
    return btQuaternion(m[0], m[1], m[2], m[3]);
}
// A 3x3 matrix as its columns (lane 3 zero), and its product with a vector in btMatrix3x3's order.
struct Columns {
    F4 c[3];
    explicit Columns(const btMatrix3x3& m) {
        for (int j = 0; j < 3; ++j) c[j] = F4{m[0][j], m[1][j], m[2][j], 0};
    }
    F4 operator*(F4 v) const { return c[0] * Splat(v[0]) + c[1] * Splat(v[1]) + c[2] * Splat(v[2]); }
};

// Four vectors by component: x holds their four x components in order, and so on.
struct Components {
    F4 x, y, z;
};
inline Components Transpose(F4 p1, F4 p2, F4 p3, F4 p4) {
    const F4 lo12 = __builtin_shufflevector(p1, p2, 0, 4, 1, 5);  // x1 x2 y1 y2
    const F4 lo34 = __builtin_shufflevector(p3, p4, 0, 4, 1, 5);
    const F4 hi12 = __builtin_shufflevector(p1, p2, 2, 6, 3, 7);  // z1 z2 . .
    const F4 hi34 = __builtin_shufflevector(p3, p4, 2, 6, 3, 7);
    return {__builtin_shufflevector(lo12, lo34, 0, 1, 4, 5), __builtin_shufflevector(lo12, lo34, 2, 3, 6, 7),
            __builtin_shufflevector(hi12, hi34, 0, 1, 4, 5)};
}
// Components kept in a row or block (16-byte aligned), and back.
inline void Store(btScalar (&t)[3][4], const Components& c) {
    std::memcpy(__builtin_assume_aligned(t[0], 16), &c.x, sizeof c.x);
    std::memcpy(__builtin_assume_aligned(t[1], 16), &c.y, sizeof c.y);
    std::memcpy(__builtin_assume_aligned(t[2], 16), &c.z, sizeof c.z);
}
inline Components Load(const btScalar (&t)[3][4]) {
    Components c;
    std::memcpy(&c.x, __builtin_assume_aligned(t[0], 16), sizeof c.x);
    std::memcpy(&c.y, __builtin_assume_aligned(t[1], 16), sizeof c.y);
    std::memcpy(&c.z, __builtin_assume_aligned(t[2], 16), sizeof c.z);
    return c;
}
// Vector k (0-3) of components kept that way.
inline btVector3 Column(const btScalar (&t)[3][4], int k) { return btVector3(t[0][k], t[1][k], t[2][k]); }

// Four dot products a.b, c.d, e.f, g.h from their lane products p1-p4, side by side, each in
// btVector3::dot's order ((x + y) + z): lane i holds the dot of p(i+1).
inline F4 Dots(F4 p1, F4 p2, F4 p3, F4 p4) {
    const Components t = Transpose(p1, p2, p3, p4);
    return t.x + t.y + t.z;
}
// Their sum a.b + c.d + e.f + g.h, left to right.
inline btScalar SumOfDots(F4 p1, F4 p2, F4 p3, F4 p4) {
    const F4 d = Dots(p1, p2, p3, p4);
    return d[0] + d[1] + d[2] + d[3];
}
// The sum of two dot products the same way.
inline btScalar SumOfDots(F4 p1, F4 p2) {
    const F4 lo = __builtin_shufflevector(p1, p2, 0, 4, 1, 5);  // x1 x2 y1 y2
    const F4 hi = __builtin_shufflevector(p1, p2, 2, 6, 3, 7);  // z1 z2 . .
    const F4 d = lo + __builtin_shufflevector(lo, lo, 2, 3, 0, 1) + hi;
    return d[0] + d[1];
}

// A body the fast row paths may take: one of the world's (not Bullet's fixed body), free on every
// axis (linear and angular factors 1, so Bullet's factor multiplies change nothing).
inline bool PlainBody(const btSolverBody& s) {
    const btVector3 one(1, 1, 1);
    return s.m_originalBody && s.m_linearFactor == one && s.m_angularFactor == one;
}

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
        m_->connectedView.body = nullptr;  // bodies have moved since the last solve
        onlyJoints_ = true;
        for (int i = 0; i < numConstraints; ++i) {
            btTypedConstraint* c = constraints[i];
            if (c->getUserConstraintType() != kJointConstraintType) onlyJoints_ = false;
            if (c->getUserConstraintType() != kJointConstraintType || !c->isEnabled()) continue;
            auto* jc = static_cast<JointConstraint*>(c);
            const int a = getOrInitSolverBody(c->getRigidBodyA(), info.m_timeStep);
            const int b = getOrInitSolverBody(c->getRigidBodyB(), info.m_timeStep);
            const int begin = static_cast<int>(m_->rows.size());
            m_->AddJointRows(*jc->joint, a, b, &m_tmpSolverBodyPool[0], info.m_timeStep);
            const int end = static_cast<int>(m_->rows.size());
            if (end == begin) continue;
            JointRowBlock block;
            block.bodyA = a;
            block.bodyB = b;
            block.begin = begin;
            block.end = end;
            m_->rowBlocks.push_back(block);
        }
        laneContacts_ = LaneContacts(info);
        // The pool is complete now: what each block needs of its bodies for the whole solve.
        for (JointRowBlock& block : m_->rowBlocks) {
            const btSolverBody& A = m_tmpSolverBodyPool[block.bodyA];
            const btSolverBody& B = m_tmpSolverBodyPool[block.bodyB];
            block.plain = block.bodyA != block.bodyB && PlainBody(A) && PlainBody(B);
            const btVector3 linA = A.m_linearVelocity + A.m_externalForceImpulse;
            const btVector3 angA = A.m_angularVelocity + A.m_externalTorqueImpulse;
            const btVector3 linB = B.m_linearVelocity + B.m_externalForceImpulse;
            const btVector3 angB = B.m_angularVelocity + B.m_externalTorqueImpulse;
            Store(block.base, Transpose(Load(linA), Load(angA), Load(linB), Load(angB)));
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
            const JointRowBlock* run = blocks + 1;
            while (run != blocksEnd && run->plain && run->bodyB == blocks->bodyB) ++run;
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
            for (int i = block.begin; i < block.end; ++i) {
                const JointRow& row = m_->rows[static_cast<std::size_t>(i)];
                if (row.angular) j.angularImpulse += Column(row.j, 1) * row.accum;
                else j.linearImpulse += Column(row.j, 0) * row.accum;
                j.warm[row.slot] = row.accum;
            }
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

    // Bullet's scalar contact row (its lower limit only) or generic row (both limits), the four dot
    // products side by side, each lane the same float operation; returns the row's residual.
    template <bool kUpperLimit>
    static btScalar ContactRow(btSolverBody& A, btSolverBody& B, btSolverConstraint& c) {
        const F4 n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
        const F4 p1 = n1 * Load(A.internalGetDeltaLinearVelocity()), p2 = Load(c.m_relpos1CrossNormal) * Load(A.internalGetDeltaAngularVelocity());
        const F4 p3 = n2 * Load(B.internalGetDeltaLinearVelocity()), p4 = Load(c.m_relpos2CrossNormal) * Load(B.internalGetDeltaAngularVelocity());
        const F4 d = Dots(p1, p2, p3, p4);
        btScalar delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm;
        delta -= (d[0] + d[1]) * c.m_jacDiagABInv;
        delta -= (d[2] + d[3]) * c.m_jacDiagABInv;
        const btScalar sum = c.m_appliedImpulse + delta;
        if (sum < c.m_lowerLimit) {
            delta = c.m_lowerLimit - c.m_appliedImpulse;
            c.m_appliedImpulse = c.m_lowerLimit;
        } else if (kUpperLimit && sum > c.m_upperLimit) {
            delta = c.m_upperLimit - c.m_appliedImpulse;
            c.m_appliedImpulse = c.m_upperLimit;
        } else {
            c.m_appliedImpulse = sum;
        }
        ApplyContactImpulse(A, n1, c.m_angularComponentA, delta);
        ApplyContactImpulse(B, n2, c.m_angularComponentB, delta);
        return btScalar(delta * (1. / c.m_jacDiagABInv));
    }
    // Bullet's scalar split impulse row: a contact still sinking in pushes its bodies apart, the
    // same way on the push and turn velocities; returns the row's residual.
    static btScalar PushRow(btSolverBody& A, btSolverBody& B, btSolverConstraint& c) {
        btScalar delta = 0;
        if (c.m_rhsPenetration) {
            const F4 n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
            const F4 d = Dots(n1 * Load(A.internalGetPushVelocity()), Load(c.m_relpos1CrossNormal) * Load(A.internalGetTurnVelocity()),
                              n2 * Load(B.internalGetPushVelocity()), Load(c.m_relpos2CrossNormal) * Load(B.internalGetTurnVelocity()));
            delta = c.m_rhsPenetration - c.m_appliedPushImpulse * c.m_cfm;
            delta -= (d[0] + d[1]) * c.m_jacDiagABInv;
            delta -= (d[2] + d[3]) * c.m_jacDiagABInv;
            const btScalar sum = c.m_appliedPushImpulse + delta;
            if (sum < c.m_lowerLimit) {
                delta = c.m_lowerLimit - c.m_appliedPushImpulse;
                c.m_appliedPushImpulse = c.m_lowerLimit;
            } else {
                c.m_appliedPushImpulse = sum;
            }
            ApplyPushImpulse(A, n1, c.m_angularComponentA, delta);
            ApplyPushImpulse(B, n2, c.m_angularComponentB, delta);
        }
        return btScalar(delta * (1. / c.m_jacDiagABInv));
    }
    // btSolverBody::internalApplyPushImpulse, in lanes as ApplyContactImpulse.
    static void ApplyPushImpulse(btSolverBody& s, F4 n, const btVector3& angular, btScalar impulse) {
        if (!s.m_originalBody) return;
        const F4 d = Splat(impulse);
        Store3(s.internalGetPushVelocity(), Load(s.internalGetPushVelocity()) + n * Load(s.internalGetInvMass()) * d * Load(s.m_linearFactor));
        Store3(s.internalGetTurnVelocity(), Load(s.internalGetTurnVelocity()) + Load(angular) * (d * Load(s.m_angularFactor)));
    }
    // btSolverBody::internalApplyImpulse of normal n scaled by the body's inverse mass, in lanes.
    static void ApplyContactImpulse(btSolverBody& s, F4 n, const btVector3& angular, btScalar impulse) {
        if (!s.m_originalBody) return;
        const F4 d = Splat(impulse);
        Store3(s.internalGetDeltaLinearVelocity(),
               Load(s.internalGetDeltaLinearVelocity()) + n * Load(s.internalGetInvMass()) * d * Load(s.m_linearFactor));
        Store3(s.internalGetDeltaAngularVelocity(),
               Load(s.internalGetDeltaAngularVelocity()) + Load(angular) * (d * Load(s.m_angularFactor)));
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

// ======================= Joint rows =======================

namespace {

// Rotation q split into a twist about x and a swing about y and z (radians), q taken with w >= 0.
void TwistSwing(btQuaternion q, btScalar& twist, btScalar& swingY, btScalar& swingZ) {
    if (q.w() < 0) q = -q;
    const btScalar tl = std::sqrt(q.x() * q.x() + q.w() * q.w());
    btQuaternion t = tl > 1e-9f ? btQuaternion(q.x() / tl, 0, 0, q.w() / tl) : btQuaternion::getIdentity();
    twist = 2 * std::atan2(t.x(), t.w());
    btQuaternion s = QMul(q, t.inverse());
    if (s.w() < 0) s = -s;
    const btScalar n = std::sqrt(s.y() * s.y() + s.z() * s.z());
    const btScalar angle = 2 * std::atan2(n, s.w());
    if (n > 1e-9f) {
        swingY = angle * s.y() / n;
        swingZ = angle * s.z() / n;
    } else {
        swingY = 2 * s.y();
        swingZ = 2 * s.z();
    }
}

constexpr btScalar kJointErp = 0.2f;
constexpr btScalar kJointWarmStart = 0.85f;
constexpr btScalar kLimitSlop = 0.02f;
constexpr btScalar kDegToRad = 0.017453292519943295f;

} // namespace


void JointAxes(const ConfigurableJoint& cj, btVector3& X, btVector3& Y) {
    X = Bt(cj.axis);
    Y = Bt(cj.secondaryAxis);
    if (X.length2() < 1e-12f) X = btVector3(1, 0, 0);
    X.normalize();
    Y -= X * X.dot(Y);
    if (Y.length2() < 1e-12f) {
        btVector3 q;
        btPlaneSpace1(X, Y, q);
    }
    Y.normalize();
}

namespace {

// One joint in this step as its rows see it: the two solver bodies with the inverse masses the
// joint's mass scales give them, the anchors, and the joint's axes in the world.
struct JointFrame {
    PhysicsJoint* joint = nullptr;
    int sa = 0, sb = 0;
    btSolverBody* SA = nullptr;
    btSolverBody* SB = nullptr;
    btScalar h = 0;
    btScalar invMA = 0, invMB = 0;
    btMatrix3x3 invIA, invIB;
    btTransform objA, objB;
    btVector3 pA, pB, rA, rB;  // anchors and their arms from each centre of mass (world)
    btVector3 ax[3];           // the joint's axes in the world
};

// Appends the rows of one joint to the solver's list, each warm started from the same row's
// impulse of the last step. Slots name the rows (see PhysicsJoint::warm).
class JointRowBuilder {
public:
    JointRowBuilder(const JointFrame& f, std::vector<JointRow>& rows)
        : f_(f), rows_(rows), rA_(Load(f.rA)), rB_(Load(f.rB)), invIA_(f.invIA), invIB_(f.invIB), plainA_(PlainBody(*f.SA)),
          plainB_(PlainBody(*f.SB)) {}

    // A row along a world axis through both anchors (in lanes, each the same float operations as
    // btVector3's and btMatrix3x3's).
    void Linear(int slot, const btVector3& axis, btScalar C, btScalar vTarget, btScalar lo, btScalar hi, btScalar spring,
                btScalar damper, bool soft) {
        const F4 a = Load(axis);
        const F4 angA = Cross(rA_, a), linB = -a, angB = -Cross(rB_, a);
        const F4 dLinA = a * Splat(f_.invMA), dAngA = invIA_ * angA;
        const F4 dLinB = linB * Splat(f_.invMB), dAngB = invIB_ * angB;
        const btScalar K = SumOfDots(a * dLinA, angA * dAngA, linB * dLinB, angB * dAngB);
        if (JointRow* r = Push(slot, K, C, vTarget, lo, hi, spring, damper, soft)) {
            Store(r->j, Transpose(a, angA, linB, angB));
            Store(r->m, Transpose(dLinA, dAngA, dLinB, dAngB));
            r->angular = false;
            WarmStart(*r, dLinA, dAngA, dLinB, dAngB, false);
        }
    }
    // A row about a world axis. Its linear part is zero, and so are its products in K.
    void Angular(int slot, const btVector3& axis, btScalar C, btScalar vTarget, btScalar lo, btScalar hi, btScalar spring,
                 btScalar damper, bool soft) {
        const F4 a = Load(axis);
        const F4 angB = -a;
        const F4 dAngA = invIA_ * a, dAngB = invIB_ * angB;
        const btScalar K = SumOfDots(a * dAngA, angB * dAngB);
        if (JointRow* r = Push(slot, K, C, vTarget, lo, hi, spring, damper, soft)) {
            const F4 zero{0, 0, 0, 0};
            Store(r->j, Transpose(zero, a, zero, angB));
            Store(r->m, Transpose(zero, dAngA, zero, dAngB));
            r->angular = true;
            WarmStart(*r, zero, dAngA, zero, dAngB, true);
        }
    }

private:
    // A new row with effective mass K (its Jacobian is the caller's to fill), or null when it has
    // no mass to act on or a soft row has neither spring nor damper.
    JointRow* Push(int slot, btScalar K, btScalar C, btScalar vTarget, btScalar lo, btScalar hi, btScalar spring, btScalar damper,
                   bool soft) {
        const btScalar h = f_.h;
        if (K < 1e-12f) return nullptr;
        btScalar gamma = 0, bias;
        if (soft) {
            const btScalar denom = damper + h * spring;
            if (denom <= 0) return nullptr;
            gamma = 1 / (h * denom);
            bias = spring / denom * C - vTarget;
        } else {
            const bool oneSided = lo >= 0 || hi <= 0;
            // One-sided rows keep C <= 0 and may close a remaining gap within the step.
            bias = (oneSided && C < 0 ? C : kJointErp * C) / h - vTarget;
        }
        JointRow& r = rows_.emplace_back();
        r.slot = slot;
        r.gamma = gamma;
        r.bias = bias;
        r.invEffMass = 1 / (K + gamma);
        r.residualWeight = r.invEffMass > 0 ? 1 / r.invEffMass : 1;
        r.lo = lo;
        r.hi = hi;
        r.joint = f_.joint;
        r.accum = btClamped(f_.joint->warm[slot] * kJointWarmStart, lo, hi);
        return &r;
    }
    // Applies the row's impulse carried over from the last step: on a PlainBody in lanes, as the
    // iterations do; an angular row has no linear part.
    void WarmStart(const JointRow& r, F4 dLinA, F4 dAngA, F4 dLinB, F4 dAngB, bool angular) {
        if (r.accum == 0) return;
        if (plainA_) Apply(*f_.SA, dLinA, dAngA, r.accum, angular);
        else f_.SA->internalApplyImpulse(Vec(dLinA), Vec(dAngA), r.accum);
        if (plainB_) Apply(*f_.SB, dLinB, dAngB, r.accum, angular);
        else f_.SB->internalApplyImpulse(Vec(dLinB), Vec(dAngB), r.accum);
    }
    static void Apply(btSolverBody& s, F4 lin, F4 ang, btScalar impulse, bool angularOnly) {
        const F4 d = Splat(impulse);
        if (!angularOnly) Store3(s.internalGetDeltaLinearVelocity(), Load(s.internalGetDeltaLinearVelocity()) + lin * d);
        Store3(s.internalGetDeltaAngularVelocity(), Load(s.internalGetDeltaAngularVelocity()) + ang * d);
    }
    static btVector3 Vec(F4 v) { return btVector3(v[0], v[1], v[2]); }

    const JointFrame& f_;
    std::vector<JointRow>& rows_;
    const F4 rA_, rB_;
    const Columns invIA_, invIB_;
    const bool plainA_, plainB_;
};

constexpr btScalar kInf = BT_LARGE_FLOAT;

// Impulse cap of a drive in one step (infinite for an unlimited drive).
btScalar DriveImpulse(const JointDrive& dr, btScalar h) {
    return std::isfinite(dr.maximumForce) ? std::max(0.f, dr.maximumForce) * h : kInf;
}

// Locked linear axes (slots 0-2) and the limit on the limited ones together (slot 3).
void LinearLimitRows(const ConfigurableJoint& cj, const JointFrame& f, const btScalar dj[3], JointRowBuilder& rows) {
    const ConfigurableJointMotion lin[3] = {cj.xMotion, cj.yMotion, cj.zMotion};
    const btScalar linLimit = std::max(0.f, cj.linearLimit.limit);
    btScalar limited2 = 0;
    for (int i = 0; i < 3; ++i) {
        if (lin[i] == ConfigurableJointMotion::Locked || (lin[i] == ConfigurableJointMotion::Limited && linLimit <= 0))
            rows.Linear(i, f.ax[i], dj[i], 0, -kInf, kInf, 0, 0, false);
        else if (lin[i] == ConfigurableJointMotion::Limited) limited2 += dj[i] * dj[i];
    }
    if (limited2 <= 0 || linLimit <= 0) return;
    const btScalar r = std::sqrt(limited2);
    const btScalar C = r - linLimit;
    if (C <= -kLimitSlop) return;
    btVector3 u(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        if (lin[i] == ConfigurableJointMotion::Limited) u += f.ax[i] * dj[i];
    u /= r;
    const bool soft = cj.linearLimitSpring.spring > 0;
    if (!soft || C > 0) rows.Linear(3, u, C, 0, -kInf, 0, cj.linearLimitSpring.spring, cj.linearLimitSpring.damper, soft);
}

// Position drives of the free and limited linear axes (slots 4-6).
void LinearDriveRows(const ConfigurableJoint& cj, const JointFrame& f, const btScalar dj[3], JointRowBuilder& rows) {
    const ConfigurableJointMotion lin[3] = {cj.xMotion, cj.yMotion, cj.zMotion};
    const JointDrive* drives[3] = {&cj.xDrive, &cj.yDrive, &cj.zDrive};
    const btScalar target[3] = {cj.targetPosition.x, cj.targetPosition.y, cj.targetPosition.z};
    const btScalar targetV[3] = {cj.targetVelocity.x, cj.targetVelocity.y, cj.targetVelocity.z};
    for (int i = 0; i < 3; ++i) {
        if (lin[i] == ConfigurableJointMotion::Locked) continue;
        const JointDrive& dr = *drives[i];
        if (dr.positionSpring <= 0 && dr.positionDamper <= 0) continue;
        const btScalar maxImpulse = DriveImpulse(dr, f.h);
        if (maxImpulse <= 0) continue;
        rows.Linear(4 + i, f.ax[i], dj[i] - target[i], targetV[i], -maxImpulse, maxImpulse, std::max(0.f, dr.positionSpring),
                    std::max(0.f, dr.positionDamper), true);
    }
}

// Locked angular axes (slots 7-9) and the limits of the limited ones (10-12 above, 13-15 below).
void AngularLimitRows(const ConfigurableJoint& cj, const JointFrame& f, const btScalar ang[3], JointRowBuilder& rows) {
    const ConfigurableJointMotion angM[3] = {cj.angularXMotion, cj.angularYMotion, cj.angularZMotion};
    const btScalar hiLim[3] = {cj.highAngularXLimit.limit * kDegToRad, cj.angularYLimit.limit * kDegToRad,
                               cj.angularZLimit.limit * kDegToRad};
    const btScalar loLim[3] = {cj.lowAngularXLimit.limit * kDegToRad, -cj.angularYLimit.limit * kDegToRad,
                               -cj.angularZLimit.limit * kDegToRad};
    const SoftJointLimitSpring* limSpring[3] = {&cj.angularXLimitSpring, &cj.angularYZLimitSpring, &cj.angularYZLimitSpring};
    for (int i = 0; i < 3; ++i) {
        const bool locked = angM[i] == ConfigurableJointMotion::Locked ||
                            (angM[i] == ConfigurableJointMotion::Limited && hiLim[i] <= loLim[i]);
        if (locked) {
            rows.Angular(7 + i, f.ax[i], ang[i], 0, -kInf, kInf, 0, 0, false);
            continue;
        }
        if (angM[i] != ConfigurableJointMotion::Limited) continue;
        const bool soft = limSpring[i]->spring > 0;
        const btScalar up = ang[i] - hiLim[i];
        if (up > -kLimitSlop && (!soft || up > 0))
            rows.Angular(10 + i, f.ax[i], up, 0, -kInf, 0, limSpring[i]->spring, limSpring[i]->damper, soft);
        const btScalar down = loLim[i] - ang[i];
        if (down > -kLimitSlop && (!soft || down > 0))
            rows.Angular(13 + i, -f.ax[i], down, 0, -kInf, 0, limSpring[i]->spring, limSpring[i]->damper, soft);
    }
}

// Rotation drives of the free and limited angular axes (slots 16-18).
void AngularDriveRows(const ConfigurableJoint& cj, const JointFrame& f, const btScalar ang[3], JointRowBuilder& rows) {
    const ConfigurableJointMotion angM[3] = {cj.angularXMotion, cj.angularYMotion, cj.angularZMotion};
    if (angM[0] == ConfigurableJointMotion::Locked && angM[1] == ConfigurableJointMotion::Locked &&
        angM[2] == ConfigurableJointMotion::Locked)
        return;  // no axis to drive
    btScalar tgt[3];
    TwistSwing(Bt(cj.targetRotation), tgt[0], tgt[1], tgt[2]);
    const btScalar tgtW[3] = {cj.targetAngularVelocity.x, cj.targetAngularVelocity.y, cj.targetAngularVelocity.z};
    for (int i = 0; i < 3; ++i) {
        if (angM[i] == ConfigurableJointMotion::Locked) continue;
        const JointDrive& dr = cj.rotationDriveMode == RotationDriveMode::Slerp ? cj.slerpDrive
                                                                               : (i == 0 ? cj.angularXDrive : cj.angularYZDrive);
        if (dr.positionSpring <= 0 && dr.positionDamper <= 0) continue;
        const btScalar maxImpulse = DriveImpulse(dr, f.h);
        if (maxImpulse <= 0) continue;
        rows.Angular(16 + i, f.ax[i], ang[i] - tgt[i], tgtW[i], -maxImpulse, maxImpulse, std::max(0.f, dr.positionSpring),
                     std::max(0.f, dr.positionDamper), true);
    }
}

// A solver body's inverse mass and world inverse inertia as a joint with this mass scale sees them.
void ScaledInverseMass(const btSolverBody& s, const btRigidBody* body, float scale, btScalar& invMass, btMatrix3x3& invI) {
    invMass = 0;
    invI.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!s.m_originalBody || !body || body->getInvMass() == 0 || scale <= 0) return;
    invMass = body->getInvMass() / scale;
    invI = body->getInvInertiaTensorWorld() * (1 / scale);
}

} // namespace

void PhysicsWorld::Impl::AddJointRows(PhysicsJoint& j, int sa, int sb, btSolverBody* pool, btScalar h) {
    if (!j.a || h <= 0) return;
    CheckJoint(j);  // woken within the step
    ConfigurableJoint& cj = *j.joint;
    JointFrame f;
    f.joint = &j;
    f.sa = sa;
    f.sb = sb;
    f.SA = &pool[sa];
    f.SB = &pool[sb];
    f.h = h;
    const btRigidBody& A = *j.a->body;
    f.objA = BodyObjectPose(*j.a);
    const btVector3 comA = A.getWorldTransform().getOrigin();
    f.pA = f.objA * Bt(Vector3::Scale(cj.anchor, j.a->tf->lossyScale()));
    f.rA = f.pA - comA;
    ScaledInverseMass(*f.SA, &A, cj.massScale, f.invMA, f.invIA);
    btQuaternion rotationB = btQuaternion::getIdentity();
    if (j.b) {
        // The connected body is the same for many joints (a car's nodes): worked out once per solve.
        JointBodyView& v = connectedView;
        if (v.body != j.b || !(v.massScale == cj.connectedMassScale)) {
            v.body = j.b;
            v.massScale = cj.connectedMassScale;
            v.pose = BodyObjectPose(*j.b);
            v.rotation = v.pose.getRotation();
            v.com = j.b->body->getWorldTransform().getOrigin();
            v.lossyScale = j.b->tf->lossyScale();
            ScaledInverseMass(*f.SB, j.b->body.get(), cj.connectedMassScale, v.invMass, v.invI);
        }
        f.objB = v.pose;
        rotationB = v.rotation;
        f.pB = f.objB * Bt(Vector3::Scale(cj.connectedAnchor, v.lossyScale));
        f.rB = f.pB - v.com;
        f.invMB = v.invMass;
        f.invIB = v.invI;
    } else {
        f.objB = btTransform::getIdentity();
        f.pB = Bt(cj.connectedAnchor);
        f.rB = f.pB;
        ScaledInverseMass(*f.SB, nullptr, cj.connectedMassScale, f.invMB, f.invIB);
    }
    j.lastConnectedAnchorWorld = En(f.pB);
    if (f.invMA == 0 && f.invMB == 0) return;

    // Joint axes in the world, from A's frame.
    if (!j.axesBuilt || !(j.axesFrom[0] == cj.axis) || !(j.axesFrom[1] == cj.secondaryAxis)) {
        btVector3 X, Y;
        JointAxes(cj, X, Y);
        const btVector3 Z = X.cross(Y);
        j.basisLocal.setValue(X.x(), Y.x(), Z.x(), X.y(), Y.y(), Z.y(), X.z(), Y.z(), Z.z());
        j.basisLocal.getRotation(j.basisRotation);
        j.axesFrom[0] = cj.axis;
        j.axesFrom[1] = cj.secondaryAxis;
        j.axesBuilt = true;
    }
    // The columns of A's basis times basisLocal, in lanes (btMatrix3x3's product, term for term).
    {
        const btMatrix3x3& m = f.objA.getBasis();
        const btMatrix3x3& l = j.basisLocal;
        const F4 c0{m[0][0], m[1][0], m[2][0], 0}, c1{m[0][1], m[1][1], m[2][1], 0}, c2{m[0][2], m[1][2], m[2][2], 0};
        for (int i = 0; i < 3; ++i) {
            const F4 axis = c0 * Splat(l[0][i]) + c1 * Splat(l[1][i]) + c2 * Splat(l[2][i]);
            f.ax[i] = btVector3(axis[0], axis[1], axis[2]);
        }
    }

    // How far the anchors stand apart along each axis, and A's rotation from its rest in the
    // joint's axes (twist about x, swing about y and z).
    const btVector3 d = f.pA - f.pB;
    const btScalar dj[3] = {d.dot(f.ax[0]), d.dot(f.ax[1]), d.dot(f.ax[2])};
    const btQuaternion rest = QMul(rotationB, Bt(j.restRelative));
    const btQuaternion& jointQ = j.basisRotation;
    const btQuaternion rel = QMul(QMul(jointQ.inverse(), QMul(rest.inverse(), f.objA.getRotation())), jointQ);
    btScalar ang[3];
    TwistSwing(rel, ang[0], ang[1], ang[2]);

    JointRowBuilder rows(f, this->rows);
    LinearLimitRows(cj, f, dj, rows);
    LinearDriveRows(cj, f, dj, rows);
    AngularLimitRows(cj, f, ang, rows);
    AngularDriveRows(cj, f, ang, rows);
}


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

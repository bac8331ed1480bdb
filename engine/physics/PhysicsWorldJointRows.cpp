#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/PhysicsWorldLanes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

namespace engine {

using namespace lanes;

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
    bool plainA = false, plainB = false;  // PlainBody of each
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
        : f_(f), rows_(rows), rA_(Load(f.rA)), rB_(Load(f.rB)), invIA_(f.invIA), invIB_(f.invIB), plainA_(f.plainA),
          plainB_(f.plainB) {}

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
    // Always inlined into Linear and Angular.
    [[gnu::always_inline]] JointRow* Push(int slot, btScalar K, btScalar C, btScalar vTarget, btScalar lo, btScalar hi,
                                          btScalar spring, btScalar damper, bool soft) {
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
    // iterations do; an angular row has no linear part. Always inlined, so the row's vectors stay
    // in registers.
    [[gnu::always_inline]] void WarmStart(const JointRow& r, F4 dLinA, F4 dAngA, F4 dLinB, F4 dAngB, bool angular) {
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

// The joint's six motions in the order of RowPlan::motion.
void Motions(const ConfigurableJoint& cj, ConfigurableJointMotion (&m)[6]) {
    m[0] = cj.xMotion;
    m[1] = cj.yMotion;
    m[2] = cj.zMotion;
    m[3] = cj.angularXMotion;
    m[4] = cj.angularYMotion;
    m[5] = cj.angularZMotion;
}

// Whether the plan was made for the joint's motions, drive mode and this step length.
bool PlanFits(const PhysicsJoint::RowPlan& plan, const ConfigurableJoint& cj, btScalar h) {
    ConfigurableJointMotion m[6];
    Motions(cj, m);
    for (int i = 0; i < 6; ++i)
        if (m[i] != plan.motion[i]) return false;
    return plan.driveMode == cj.rotationDriveMode && plan.h == h;
}

// Appends one row to the plan.
void AddPlanned(PhysicsJoint::RowPlan& plan, int slot, int axis, bool angular, bool subtract, btScalar target, btScalar vTarget,
                btScalar lo, btScalar hi, btScalar spring, btScalar damper, bool soft) {
    assert(plan.count < static_cast<int>(std::size(plan.rows)));  // one row per axis at most in each group
    plan.rows[plan.count++] = PhysicsJoint::PlannedRow{target, vTarget, lo, hi, spring, damper, static_cast<std::int8_t>(slot),
                                                       static_cast<std::int8_t>(axis), angular, subtract, soft};
}

// Plans the drives of the axes that are not locked: along the linear axes (slots 4-6, offset
// from targetPosition) or about the angular ones (slots 16-18, from targetRotation's twist and
// swing), each with its impulse cap for the step.
void PlanDrives(const ConfigurableJoint& cj, btScalar h, bool angular, PhysicsJoint::RowPlan& plan) {
    const ConfigurableJointMotion* m = plan.motion + (angular ? 3 : 0);
    if (angular && m[0] == ConfigurableJointMotion::Locked && m[1] == ConfigurableJointMotion::Locked &&
        m[2] == ConfigurableJointMotion::Locked)
        return;  // no axis to drive
    btScalar target[3] = {cj.targetPosition.x, cj.targetPosition.y, cj.targetPosition.z};
    const Vector3& v = angular ? cj.targetAngularVelocity : cj.targetVelocity;
    const btScalar vTarget[3] = {v.x, v.y, v.z};
    if (angular) TwistSwing(Bt(cj.targetRotation), target[0], target[1], target[2]);
    for (int i = 0; i < 3; ++i) {
        if (m[i] == ConfigurableJointMotion::Locked) continue;
        const JointDrive* linear[3] = {&cj.xDrive, &cj.yDrive, &cj.zDrive};
        const JointDrive& dr = !angular                                         ? *linear[i]
                               : cj.rotationDriveMode == RotationDriveMode::Slerp ? cj.slerpDrive
                               : i == 0                                          ? cj.angularXDrive
                                                                                 : cj.angularYZDrive;
        if (dr.positionSpring <= 0 && dr.positionDamper <= 0) continue;
        const btScalar maxImpulse = DriveImpulse(dr, h);
        if (maxImpulse <= 0) continue;
        AddPlanned(plan, (angular ? 16 : 4) + i, i, angular, true, target[i], vTarget[i], -maxImpulse, maxImpulse,
                   std::max(0.f, dr.positionSpring), std::max(0.f, dr.positionDamper), true);
    }
}

// The joint's rows that follow from its settings alone, in the order the rows are built: for a
// joint with no limited axis every row (locked linear axes, linear drives, locked angular axes,
// angular drives, as LinearLimitRows and AngularLimitRows make the locked ones); for the others
// the linear drives, then from `split` on the angular ones (their limit rows depend on where the
// joint stands and are made step by step around them).
void MakePlan(const ConfigurableJoint& cj, btScalar h, PhysicsJoint::RowPlan& plan) {
    plan.valid = true;
    plan.h = h;
    Motions(cj, plan.motion);
    plan.driveMode = cj.rotationDriveMode;
    plan.count = 0;
    plan.unlimited = true;
    for (ConfigurableJointMotion m : plan.motion)
        if (m == ConfigurableJointMotion::Limited) plan.unlimited = false;
    for (int i = 0; i < 3 && plan.unlimited; ++i)
        if (plan.motion[i] == ConfigurableJointMotion::Locked) AddPlanned(plan, i, i, false, false, 0, 0, -kInf, kInf, 0, 0, false);
    PlanDrives(cj, h, false, plan);
    plan.split = plan.count;
    for (int i = 0; i < 3 && plan.unlimited; ++i)
        if (plan.motion[3 + i] == ConfigurableJointMotion::Locked)
            AddPlanned(plan, 7 + i, i, true, false, 0, 0, -kInf, kInf, 0, 0, false);
    PlanDrives(cj, h, true, plan);
}

// Builds the planned rows [begin, end) with the anchors' offsets dj and the rotation ang of this step.
void BuildPlanned(const PhysicsJoint::PlannedRow* begin, const PhysicsJoint::PlannedRow* end, const JointFrame& f,
                  const btScalar dj[3], const btScalar ang[3], JointRowBuilder& rows) {
    for (const PhysicsJoint::PlannedRow* p = begin; p != end; ++p) {
        const btScalar x = p->angular ? ang[p->axis] : dj[p->axis];
        const btScalar C = p->subtract ? x - p->target : x;
        if (p->angular) rows.Angular(p->slot, f.ax[p->axis], C, p->vTarget, p->lo, p->hi, p->spring, p->damper, p->soft);
        else rows.Linear(p->slot, f.ax[p->axis], C, p->vTarget, p->lo, p->hi, p->spring, p->damper, p->soft);
    }
}

// A solver body's inverse mass and world inverse inertia as a joint with this mass scale sees them.
void ScaledInverseMass(const btSolverBody& s, const btRigidBody* body, float scale, btScalar& invMass, btMatrix3x3& invI) {
    invMass = 0;
    invI.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!s.m_originalBody || !body || body->getInvMass() == 0 || scale <= 0) return;
    if (scale == 1) {  // dividing by 1 and multiplying by 1 change nothing
        invMass = body->getInvMass();
        invI = body->getInvInertiaTensorWorld();
        return;
    }
    invMass = body->getInvMass() / scale;
    invI = body->getInvInertiaTensorWorld() * (1 / scale);
}

} // namespace

void PhysicsWorld::Impl::AddJointRows(PhysicsJoint& j, int sa, int sb, bool plainA, bool plainB, btSolverBody* pool, btScalar h) {
    if (!j.a || h <= 0) return;
    CheckJoint(j);  // woken within the step
    ConfigurableJoint& cj = *j.joint;
    JointFrame f;
    f.joint = &j;
    f.sa = sa;
    f.sb = sb;
    f.SA = &pool[sa];
    f.SB = &pool[sb];
    f.plainA = plainA;
    f.plainB = plainB;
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
        PhysicsBody::JointView& v = j.b->jointView;
        if (v.solve != jointSolve) {
            v.solve = jointSolve;
            v.pose = BodyObjectPose(*j.b);
            v.rotation = v.pose.getRotation();
            v.lossyScale = j.b->tf->lossyScale();
        }
        ConnectedMass& m = connectedMass;
        if (m.body != j.b || !(m.massScale == cj.connectedMassScale)) {
            m.body = j.b;
            m.massScale = cj.connectedMassScale;
            ScaledInverseMass(*f.SB, j.b->body.get(), cj.connectedMassScale, m.invMass, m.invI);
        }
        f.objB = v.pose;
        rotationB = v.rotation;
        f.pB = f.objB * Bt(Vector3::Scale(cj.connectedAnchor, v.lossyScale));
        f.rB = f.pB - j.b->body->getWorldTransform().getOrigin();
        f.invMB = m.invMass;
        f.invIB = m.invI;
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
    PhysicsJoint::RowPlan& plan = j.plan;
    if (!plan.valid || !PlanFits(plan, cj, h)) MakePlan(cj, h, plan);
    const PhysicsJoint::PlannedRow* planned = plan.rows;
    if (plan.unlimited) {
        BuildPlanned(planned, planned + plan.count, f, dj, ang, rows);
        return;
    }
    LinearLimitRows(cj, f, dj, rows);
    BuildPlanned(planned, planned + plan.split, f, dj, ang, rows);
    AngularLimitRows(cj, f, ang, rows);
    BuildPlanned(planned + plan.split, planned + plan.count, f, dj, ang, rows);
}

} // namespace engine

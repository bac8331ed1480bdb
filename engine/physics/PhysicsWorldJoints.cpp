/*
 * Keeps the solver constraints of configurable joints in step with their components, from creation
 * to breaking. SyncJoint compares a component with what its constraint was built from and calls
 * BuildJoint when they differ, which records the two bodies, their rest rotation and the connected
 * anchor that AddJointRows later reads. SanitizeJoint guards the numbers in between: it compares
 * them with the last kept set, puts a kept value back over a refused one, and marks the row plan
 * stale when settings may have changed. After a step, AfterStepJoints turns the accumulated
 * impulses into forces, projects drifted bodies and drops joints that exceed their break limits.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

// ======================= Joints =======================

void PhysicsWorld::Impl::DropConstraint(PhysicsJoint& j) {
    // The world holds a plain pointer to the constraint, so it has to be removed there before
    // reset destroys it.
    if (j.constraint) {
        world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    // With no own body, AddJointRows returns at once, so a dropped joint adds no rows.
    j.a = j.b = nullptr;
}

// Starts from nothing each time, so a rebuild also takes the bodies' present poses as the new rest
// pose. Every early return leaves the joint without a constraint, which makes SyncJoint try again
// on its next call.
void PhysicsWorld::Impl::BuildJoint(PhysicsJoint& j) {
    DropConstraint(j);
    ConfigurableJoint& cj = *j.joint;
    Rigidbody* own = cj.GetComponent<Rigidbody>();
    // Warned once per spell without a body: the flag is cleared below as soon as a body is found,
    // so losing it again warns again.
    if (!own || !own->physicsBody()) {
        if (!j.warnedNoBody) {
            Log::Warning("ConfigurableJoint on \"", cj.gameObject()->name, "\" needs a Rigidbody on its object; the joint does nothing");
            j.warnedNoBody = true;
        }
        return;
    }
    j.warnedNoBody = false;
    Rigidbody* other = cj.connectedBody.get();
    // Clearing the reference on the component itself keeps the warning from repeating and lets the
    // rest of the build treat the joint as tied to the world.
    if (other == own) {
        Log::Warning("ConfigurableJoint on \"", cj.gameObject()->name, "\" is connected to its own body; it connects to the world instead");
        cj.connectedBody.Reset();
        other = nullptr;
    }
    if (other && !other->physicsBody()) return;  // waits until the connected body takes part
    j.a = own->physicsBody();
    j.b = other ? other->physicsBody() : nullptr;
    const btTransform pa = BodyObjectPose(*j.a);
    const btTransform pb = j.b ? BodyObjectPose(*j.b) : btTransform::getIdentity();
    // A's rotation as seen from B. AddJointRows multiplies B's current rotation by this to get the
    // rest pose, so the joint's angles start at zero. With A turned 30 degrees and B 10 about the
    // same axis, 20 is kept.
    j.restRelative = En(pb.getRotation().inverse() * pa.getRotation());
    // Places the connected anchor exactly where the own anchor is now, so the joint starts with no
    // offset to correct.
    if (cj.autoConfigureConnectedAnchor) {
        const btVector3 world = pa * Bt(Vector3::Scale(cj.anchor, own->transform()->lossyScale()));
        if (j.b) {
            const Vector3 s = other->transform()->lossyScale();
            const btVector3 local = pb.inverse() * world;
            // Readers of connectedAnchor multiply it by the body's scale, so the scale is divided
            // out here: a local x of 3 at scale 2 is stored as 1.5. An axis of zero scale gets 0
            // instead of a division by zero.
            cj.connectedAnchor = Vector3(s.x != 0 ? local.x() / s.x : 0, s.y != 0 ? local.y() / s.y : 0, s.z != 0 ? local.z() / s.z : 0);
        } else {
            // Without a connected body the anchor is a plain world point, with no scale applied.
            cj.connectedAnchor = En(world);
        }
    }
    j.constraint = j.b ? std::make_unique<JointConstraint>(*j.a->body, *j.b->body, &j) : std::make_unique<JointConstraint>(*j.a->body, &j);
    // The second argument disables collisions between the linked bodies, hence the negation.
    world->addConstraint(j.constraint.get(), !cj.enableCollision);
    // What SyncJoint compares against to detect a change; 0 stands for a joint to the world.
    j.builtConnectedId = other ? other->instanceId() : 0;
    j.builtCollision = cj.enableCollision;
    // Sleeping bodies would not respond to the new constraint until something else woke them.
    j.a->body->activate(true);
    if (j.b) j.b->body->activate(true);
}

namespace {

// Sum of x * 0 over numbers: 0 while all are finite, NaN once one is infinite or NaN.
struct FiniteSum {
    // Once NaN, the sum stays NaN whatever is added later, so one test at the end covers all the
    // fields. This depends on IEEE arithmetic: a build mode that assumes finite math could fold x
    // * 0 to 0.
    float z = 0;
    void Add(float x) { z += x * 0.f; }
    void Add(const Vector3& v) { z += v.x * 0.f + v.y * 0.f + v.z * 0.f; }
    void Add(const Quaternion& q) { z += q.x * 0.f + q.y * 0.f + q.z * 0.f + q.w * 0.f; }
    void Add(const SoftJointLimit& l) { z += l.limit * 0.f + l.bounciness * 0.f + l.contactDistance * 0.f; }
    void Add(const SoftJointLimitSpring& s) { z += s.spring * 0.f + s.damper * 0.f; }
    // An infinite maximumForce is let through because DriveImpulse reads it as an unlimited drive;
    // only NaN spoils the sum.
    void Add(const JointDrive& d) { z += d.positionSpring * 0.f + d.positionDamper * 0.f + (std::isnan(d.maximumForce) ? NAN : 0.f); }
    // Break limits may be +infinity (never breaks).
    void AddLimit(float x) { z += std::isinf(x) && x > 0 ? 0.f : x * 0.f; }
    // NaN compares unequal to 0, while a negative zero left by negative fields still compares
    // equal.
    bool ok() const { return z == 0; }
};

// True when every number of the joint is acceptable as it stands (the common case, checked
// without a branch per field).
bool JointNumbersValid(const ConfigurableJoint& cj) {
    FiniteSum s;
    for (const Vector3* v : {&cj.anchor, &cj.axis, &cj.secondaryAxis, &cj.connectedAnchor, &cj.targetPosition, &cj.targetVelocity,
                             &cj.targetAngularVelocity})
        s.Add(*v);
    s.Add(cj.targetRotation);
    for (const SoftJointLimit* l : {&cj.linearLimit, &cj.lowAngularXLimit, &cj.highAngularXLimit, &cj.angularYLimit, &cj.angularZLimit})
        s.Add(*l);
    for (const SoftJointLimitSpring* l : {&cj.linearLimitSpring, &cj.angularXLimitSpring, &cj.angularYZLimitSpring}) s.Add(*l);
    for (const JointDrive* d : {&cj.xDrive, &cj.yDrive, &cj.zDrive, &cj.angularXDrive, &cj.angularYZDrive, &cj.slerpDrive}) s.Add(*d);
    s.AddLimit(cj.breakForce);
    s.AddLimit(cj.breakTorque);
    s.Add(cj.projectionDistance);
    s.Add(cj.projectionAngle);
    s.Add(cj.massScale);
    s.Add(cj.connectedMassScale);
    // The sum only proves the scales finite, so their sign is tested separately.
    return s.ok() && cj.massScale >= 0 && cj.connectedMassScale >= 0;
}

// The joint's numbers, with the six given in place of its own break limits, mass scales and
// projection numbers.
PhysicsJoint::Snapshot Snapshot(const ConfigurableJoint& cj, float breakForce, float breakTorque, float massScale,
                                float connectedMassScale, float projectionDistance, float projectionAngle) {
    // Designated initializers have to follow the order in which Snapshot declares its fields.
    return PhysicsJoint::Snapshot{.anchor = cj.anchor,
                                  .axis = cj.axis,
                                  .secondaryAxis = cj.secondaryAxis,
                                  .connectedAnchor = cj.connectedAnchor,
                                  .linearLimit = cj.linearLimit,
                                  .linearLimitSpring = cj.linearLimitSpring,
                                  .lowAngularXLimit = cj.lowAngularXLimit,
                                  .highAngularXLimit = cj.highAngularXLimit,
                                  .angularXLimitSpring = cj.angularXLimitSpring,
                                  .angularYLimit = cj.angularYLimit,
                                  .angularZLimit = cj.angularZLimit,
                                  .angularYZLimitSpring = cj.angularYZLimitSpring,
                                  .xDrive = cj.xDrive,
                                  .yDrive = cj.yDrive,
                                  .zDrive = cj.zDrive,
                                  .targetPosition = cj.targetPosition,
                                  .targetVelocity = cj.targetVelocity,
                                  .angularXDrive = cj.angularXDrive,
                                  .angularYZDrive = cj.angularYZDrive,
                                  .slerpDrive = cj.slerpDrive,
                                  .targetRotation = cj.targetRotation,
                                  .targetAngularVelocity = cj.targetAngularVelocity,
                                  .breakForce = breakForce,
                                  .breakTorque = breakTorque,
                                  .massScale = massScale,
                                  .connectedMassScale = connectedMassScale,
                                  .projectionDistance = projectionDistance,
                                  .projectionAngle = projectionAngle};
}
PhysicsJoint::Snapshot Snapshot(const ConfigurableJoint& cj) {
    return Snapshot(cj, cj.breakForce, cj.breakTorque, cj.massScale, cj.connectedMassScale, cj.projectionDistance,
                    cj.projectionAngle);
}

// Whether the joint's fields from `first` to the end of `last`, kSize bytes side by side, hold
// the same bytes as the snapshot's run from `kept`: false as well when they are not side by side
// after all (then the caller takes the slow path every step, still right).
template <std::size_t kSize, class First, class Last>
bool SameRun(const First& first, const Last& last, const First& kept) {
    // The size test covers the joint's side only, so Snapshot has to declare the fields of a run
    // in the same order and without gaps. The comparison is by bits: 0 against -0 counts as a
    // change, which merely costs a full check.
    const char* begin = reinterpret_cast<const char*>(&first);
    return reinterpret_cast<const char*>(&last) + sizeof last - begin == static_cast<std::ptrdiff_t>(kSize) &&
           std::memcmp(begin, &kept, kSize) == 0;
}

constexpr std::size_t kV = sizeof(Vector3), kL = sizeof(SoftJointLimit), kS = sizeof(SoftJointLimitSpring), kD = sizeof(JointDrive);

// The numbers game code moves step by step (a node's anchor follows its dents, its mass scales
// its collisions) are bit for bit the ones kept: the anchors and axes, then the mass scales.
bool SameFrame(const ConfigurableJoint& cj, const PhysicsJoint::Snapshot& g) {
    return SameRun<4 * kV>(cj.anchor, cj.connectedAnchor, g.anchor);
}
bool SameMassScales(const ConfigurableJoint& cj, const PhysicsJoint::Snapshot& g) {
    return SameRun<2 * sizeof(float)>(cj.massScale, cj.connectedMassScale, g.massScale);
}

// The joint's other numbers are, compared run by run (no copy made first).
bool SameSettings(const ConfigurableJoint& cj, const PhysicsJoint::Snapshot& g) {
    // The motions and rotationDriveMode are not among these runs; PlanFits compares them with the
    // plan when the rows are built.
    return SameRun<5 * kL + 3 * kS>(cj.linearLimit, cj.angularYZLimitSpring, g.linearLimit) &&
           SameRun<3 * kD + 2 * kV>(cj.xDrive, cj.targetVelocity, g.xDrive) &&
           SameRun<3 * kD + sizeof(Quaternion) + kV>(cj.angularXDrive, cj.targetAngularVelocity, g.angularXDrive) &&
           SameRun<2 * sizeof(float)>(cj.breakForce, cj.breakTorque, g.breakForce) &&
           SameRun<2 * sizeof(float)>(cj.projectionDistance, cj.projectionAngle, g.projectionDistance);
}

// A mass scale the joint takes: finite and not negative.
bool ValidMassScale(float s) { return std::isfinite(s) && s >= 0; }

} // namespace

// Three paths, cheapest first: nothing changed, only the anchors, axes or mass scales changed, or
// a full check. If a changed anchor or scale fails its test on the middle path, control falls
// through to the full check, which handles the fields one by one and reports the refused ones.
void PhysicsWorld::Impl::SanitizeJoint(PhysicsJoint& j) {
    ConfigurableJoint& cj = *j.joint;
    auto& g = j.good;
    // The kept numbers count only if they were taken from this very component and its last full
    // check refused nothing.
    if (j.snapshotOf == &cj && j.goodAccepted && SameSettings(cj, g)) {
        // The same bits as the numbers last accepted whole: valid, and already kept.
        const bool sameFrame = SameFrame(cj, g), sameScales = SameMassScales(cj, g);
        if (sameFrame && sameScales) return;
        // Only the anchors, axes or mass scales changed: they alone need checking and keeping (and
        // none of them is part of the joint's row plan).
        if ((sameFrame || (Finite(cj.anchor) && Finite(cj.axis) && Finite(cj.secondaryAxis) && Finite(cj.connectedAnchor))) &&
            (sameScales || (ValidMassScale(cj.massScale) && ValidMassScale(cj.connectedMassScale)))) {
            // All six are copied although only some may differ; writing an unchanged one again
            // does no harm.
            g.anchor = cj.anchor;
            g.axis = cj.axis;
            g.secondaryAxis = cj.secondaryAxis;
            g.connectedAnchor = cj.connectedAnchor;
            g.massScale = cj.massScale;
            g.connectedMassScale = cj.connectedMassScale;
            return;
        }
    }
    // MakePlan copies the drives' targets, springs and impulse caps into the plan, so AddJointRows
    // has to make it anew before using it.
    j.plan.valid = false;  // settings may have changed
    if (JointNumbersValid(cj)) {
        // All good: they are the values to fall back to from now on.
        j.snapshotOf = &cj;
        g = Snapshot(cj);
        j.goodAccepted = true;
        return;
    }
    // Sends the next call through the full check again, until all the numbers pass together.
    j.goodAccepted = false;
    if (j.snapshotOf != &cj) {
        j.snapshotOf = &cj;
        g = Snapshot(cj, 1e30f, 1e30f, 1, 1, 0.1f, 180);
    }
    auto refuse = [&](const char* field) {
        Log::Error("ConfigurableJoint on \"", cj.gameObject()->name, "\": refused a non-finite ", field, "; kept the previous value");
    };
    auto vec = [&](Vector3& v, Vector3& keep, const char* f) {
        if (Finite(v)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    // allowInf admits positive infinity only, which the break limits use for a joint that never
    // breaks.
    auto num = [&](float& v, float& keep, const char* f, bool allowInf = false) {
        if (std::isfinite(v) || (allowInf && std::isinf(v) && v > 0)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    // A limit is kept or refused as a whole: a NaN bounciness also brings back the previous limit
    // and contactDistance. Springs and drives below work the same way.
    auto limit = [&](SoftJointLimit& v, SoftJointLimit& keep, const char* f) {
        if (std::isfinite(v.limit) && std::isfinite(v.bounciness) && std::isfinite(v.contactDistance)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    auto spring = [&](SoftJointLimitSpring& v, SoftJointLimitSpring& keep, const char* f) {
        if (std::isfinite(v.spring) && std::isfinite(v.damper)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    auto drive = [&](JointDrive& v, JointDrive& keep, const char* f) {
        if (std::isfinite(v.positionSpring) && std::isfinite(v.positionDamper) && !std::isnan(v.maximumForce)) keep = v;
        else {
            refuse(f);
            v = keep;
        }
    };
    vec(cj.anchor, g.anchor, "anchor");
    vec(cj.axis, g.axis, "axis");
    vec(cj.secondaryAxis, g.secondaryAxis, "secondaryAxis");
    vec(cj.connectedAnchor, g.connectedAnchor, "connectedAnchor");
    vec(cj.targetPosition, g.targetPosition, "targetPosition");
    vec(cj.targetVelocity, g.targetVelocity, "targetVelocity");
    vec(cj.targetAngularVelocity, g.targetAngularVelocity, "targetAngularVelocity");
    {
        const Quaternion& q = cj.targetRotation;
        if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) g.targetRotation = q;
        else {
            refuse("targetRotation");
            cj.targetRotation = g.targetRotation;
        }
    }
    limit(cj.linearLimit, g.linearLimit, "linearLimit");
    limit(cj.lowAngularXLimit, g.lowAngularXLimit, "lowAngularXLimit");
    limit(cj.highAngularXLimit, g.highAngularXLimit, "highAngularXLimit");
    limit(cj.angularYLimit, g.angularYLimit, "angularYLimit");
    limit(cj.angularZLimit, g.angularZLimit, "angularZLimit");
    spring(cj.linearLimitSpring, g.linearLimitSpring, "linearLimitSpring");
    spring(cj.angularXLimitSpring, g.angularXLimitSpring, "angularXLimitSpring");
    spring(cj.angularYZLimitSpring, g.angularYZLimitSpring, "angularYZLimitSpring");
    drive(cj.xDrive, g.xDrive, "xDrive");
    drive(cj.yDrive, g.yDrive, "yDrive");
    drive(cj.zDrive, g.zDrive, "zDrive");
    drive(cj.angularXDrive, g.angularXDrive, "angularXDrive");
    drive(cj.angularYZDrive, g.angularYZDrive, "angularYZDrive");
    drive(cj.slerpDrive, g.slerpDrive, "slerpDrive");
    num(cj.breakForce, g.breakForce, "breakForce", true);
    num(cj.breakTorque, g.breakTorque, "breakTorque", true);
    num(cj.projectionDistance, g.projectionDistance, "projectionDistance");
    num(cj.projectionAngle, g.projectionAngle, "projectionAngle");
    // Zero is accepted: ScaledInverseMass then gives the body no inverse mass, so this joint
    // cannot move it. Negative values are refused even when finite, so these two fields do not go
    // through num.
    if (!std::isfinite(cj.massScale) || cj.massScale < 0) {
        Log::Error("ConfigurableJoint on \"", cj.gameObject()->name, "\": refused massScale ", cj.massScale, " (must be >= 0)");
        cj.massScale = g.massScale;
    } else g.massScale = cj.massScale;
    if (!std::isfinite(cj.connectedMassScale) || cj.connectedMassScale < 0) {
        Log::Error("ConfigurableJoint on \"", cj.gameObject()->name, "\": refused connectedMassScale ", cj.connectedMassScale,
                   " (must be >= 0)");
        cj.connectedMassScale = g.connectedMassScale;
    } else g.connectedMassScale = cj.connectedMassScale;
}

void PhysicsWorld::Impl::SyncJoint(PhysicsJoint& j) {
    // A broken joint has no constraint, which would otherwise count below as a reason to build it
    // again.
    if (j.broken) return;
    // A sleeping joint is checked when its island wakes, before its rows are built.
    if (!j.constraint || !JointAsleep(j)) CheckJoint(j);
    ConfigurableJoint& cj = *j.joint;
    Rigidbody* other = cj.connectedBody.get();
    const std::uint64_t otherId = other ? other->instanceId() : 0;
    // A joint that could not be built earlier, for want of a body, is tried again on every call.
    bool rebuild = !j.constraint;
    if (j.constraint) {
        // A built joint's own body is its object's Rigidbody: removing that body drops the
        // constraint, so no lookup is needed while it stands.
        assert(j.a && j.a->rb->gameObject() == cj.gameObject());
        if (otherId != j.builtConnectedId) {
            if (!other && j.builtConnectedId != 0) {
                // The connected body went away: hold the node where its anchor last was.
                cj.connectedAnchor = j.lastConnectedAnchorWorld;
                // The kept copy follows, so SanitizeJoint does not take this write for a change
                // made by the game.
                j.good.connectedAnchor = cj.connectedAnchor;
                const bool autoAnchor = cj.autoConfigureConnectedAnchor;
                // With the flag on, BuildJoint would overwrite the anchor just set with the own
                // anchor's present position, and any offset between the two would be lost. The
                // user's setting is put back afterwards.
                cj.autoConfigureConnectedAnchor = false;
                BuildJoint(j);
                cj.autoConfigureConnectedAnchor = autoAnchor;
                return;
            }
            rebuild = true;
        } else if (other && other->physicsBody() != j.b) rebuild = true;
        // The collision choice is handed over only when the constraint is added, so changing it
        // takes a rebuild, and with it a new rest pose.
        if (cj.enableCollision != j.builtCollision) rebuild = true;
    }
    if (rebuild) BuildJoint(j);
}

// Snaps the joint's own body back when its anchor drifted further than projectionDistance
// along the held axes (locked, or limited beyond the limit).
void PhysicsWorld::Impl::Project(PhysicsJoint& j) {
    // Works from the poses after the step, so anchors and axes are computed afresh instead of
    // reusing those of the rows.
    ConfigurableJoint& cj = *j.joint;
    const btTransform objA = BodyObjectPose(*j.a);
    const btTransform objB = j.b ? BodyObjectPose(*j.b) : btTransform::getIdentity();
    const btVector3 pA = objA * Bt(Vector3::Scale(cj.anchor, j.a->tf->lossyScale()));
    const btVector3 pB = j.b ? objB * Bt(Vector3::Scale(cj.connectedAnchor, j.b->tf->lossyScale())) : Bt(cj.connectedAnchor);
    btVector3 X, Y;
    JointAxes(cj, X, Y);
    const btVector3 axes[3] = {objA.getBasis() * X, objA.getBasis() * Y, objA.getBasis() * X.cross(Y)};
    const ConfigurableJointMotion m[3] = {cj.xMotion, cj.yMotion, cj.zMotion};
    const btVector3 d = pA - pB;
    btVector3 error(0, 0, 0), limited(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // Free axes add nothing to either sum, so drift along them is left alone.
        if (m[i] == ConfigurableJointMotion::Locked) error += axes[i] * d.dot(axes[i]);
        else if (m[i] == ConfigurableJointMotion::Limited) limited += axes[i] * d.dot(axes[i]);
    }
    // The limited axes share one round limit: offsets of 3 and 4 under a limit of 2 have length 5,
    // so 3 of it is error. As over is positive only for a nonzero length, normalized never divides
    // by zero.
    const btScalar over = limited.length() - std::max(0.f, cj.linearLimit.limit);
    if (over > 0) error += limited.normalized() * over;
    const btScalar e = error.length();
    const btScalar allowed = std::max(0.f, cj.projectionDistance);
    if (e <= allowed || e <= 0) return;
    btTransform com = j.a->body->getWorldTransform();
    // Moves the body just far enough to leave the allowed error: with an error of 0.5 and 0.1
    // allowed, 0.8 of the vector is taken off, which is 0.4. The rotation stays the same, so the
    // anchor shifts exactly as the centre of mass does.
    com.setOrigin(com.getOrigin() - error * ((e - allowed) / e));
    j.a->body->setWorldTransform(com);
    // The interpolation pose has to move too, or interpolated motion would still start from the
    // old place.
    j.a->body->setInterpolationWorldTransform(com);
}

void PhysicsWorld::Impl::AfterStepJoints(float dt) {
    for (std::size_t i = 0; i < joints.size(); ++i) {
        PhysicsJoint& j = *joints[i];
        ConfigurableJoint& cj = *j.joint;
        // A dt of zero or less is caught here as well, before the divisions below.
        if (!j.constraint || dt <= 0 || JointAsleep(j)) {
            cj.currentForce_ = cj.currentTorque_ = Vector3::zero();  // asleep: not solved, nothing drifts
            continue;
        }
        // Average force over the step: an impulse of 2 in 0.02 s reads as 100.
        const Vector3 force = En(j.linearImpulse / dt);
        const Vector3 torque = En(j.angularImpulse / dt);
        cj.currentForce_ = force;
        cj.currentTorque_ = torque;
        // Has to run before a break, because DropConstraint clears the body that Project moves.
        if (cj.projectionMode == JointProjectionMode::PositionAndRotation && !j.a->kinematic) Project(j);
        const float f = force.magnitude(), t = torque.magnitude();
        // Strictly greater, so a joint loaded exactly to its limit holds and an infinite limit is
        // never exceeded.
        if (f > cj.breakForce || t > cj.breakTorque) {
            // Set before the listeners run, so a SyncJoint from then on leaves the joint unbuilt.
            j.broken = true;
            DropConstraint(j);
            // Force takes precedence when both limits are exceeded: 120 against 100 and torque 50
            // against 40 reports 120. The component is destroyed only after its listeners have
            // been called.
            cj.onJointBreak.Invoke(f > cj.breakForce ? f : t);
            SceneObject::Destroy(&cj);
        }
    }
}

} // namespace engine

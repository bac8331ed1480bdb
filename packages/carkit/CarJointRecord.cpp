/*
 * Copies a joint's settings into a plain record and back, field by field. The record does not
 * remember which joint it came from, so it can be written to a different one. Lock and
 * RestoreMotions form a pair around the six motions, while Apply also writes the connection and
 * the limits.
 */
#include "packages/carkit/CarJointRecord.h"

namespace carkit {

// Has to run before Lock: a record taken afterwards holds six Locked motions, and restoring it
// would leave the panel rigid.
CarJointRecord CarJointRecord::Save(const engine::ConfigurableJoint& j) {
    CarJointRecord r;
    r.connectedBody = j.connectedBody;
    r.anchor = j.anchor;
    r.axis = j.axis;
    r.secondaryAxis = j.secondaryAxis;
    r.autoConfigureConnectedAnchor = j.autoConfigureConnectedAnchor;
    r.connectedAnchor = j.connectedAnchor;
    r.xMotion = j.xMotion;
    r.yMotion = j.yMotion;
    r.zMotion = j.zMotion;
    r.angularXMotion = j.angularXMotion;
    r.angularYMotion = j.angularYMotion;
    r.angularZMotion = j.angularZMotion;
    r.linearLimit = j.linearLimit;
    r.lowAngularXLimit = j.lowAngularXLimit;
    r.highAngularXLimit = j.highAngularXLimit;
    r.angularYLimit = j.angularYLimit;
    r.angularZLimit = j.angularZLimit;
    r.connectedMassScale = j.connectedMassScale;
    return r;
}

void CarJointRecord::RestoreMotions(engine::ConfigurableJoint& j) const {
    j.angularXMotion = angularXMotion;
    j.angularYMotion = angularYMotion;
    j.angularZMotion = angularZMotion;
    j.xMotion = xMotion;
    j.yMotion = yMotion;
    j.zMotion = zMotion;
}

void CarJointRecord::Apply(engine::ConfigurableJoint& j) const {
    j.connectedBody = connectedBody;
    j.anchor = anchor;
    j.axis = axis;
    j.secondaryAxis = secondaryAxis;
    j.autoConfigureConnectedAnchor = autoConfigureConnectedAnchor;
    j.connectedAnchor = connectedAnchor;
    RestoreMotions(j);
    j.linearLimit = linearLimit;
    j.lowAngularXLimit = lowAngularXLimit;
    j.highAngularXLimit = highAngularXLimit;
    j.angularYLimit = angularYLimit;
    j.angularZLimit = angularZLimit;
    j.connectedMassScale = connectedMassScale;
}

// Anchors, limits and the connected body stay as they are, so RestoreMotions alone is enough to
// undo this.
void CarJointRecord::Lock(engine::ConfigurableJoint& j) {
    using M = engine::ConfigurableJointMotion;
    j.xMotion = j.yMotion = j.zMotion = M::Locked;
    j.angularXMotion = j.angularYMotion = j.angularZMotion = M::Locked;
}

} // namespace carkit

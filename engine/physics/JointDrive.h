#pragma once

namespace engine {

// A spring toward a joint target: force = positionSpring × error + positionDamper × velocity
// error, capped at maximumForce (N, or N·m for angular drives). A zero spring and damper is off.
struct JointDrive {
    float positionSpring = 0;     // N/m (N·m/rad), >= 0
    float positionDamper = 0;     // N·s/m (N·m·s/rad), >= 0
    float maximumForce = 3.402823e+38f;  // >= 0

    template <class V> void Fields(V& v) {
        v("positionSpring", positionSpring);
        v("positionDamper", positionDamper);
        v("maximumForce", maximumForce);
    }
};

} // namespace engine

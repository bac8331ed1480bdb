#pragma once

namespace engine {

// Makes a joint limit soft: a spring (N/m or N·m/rad) and damper instead of a hard stop.
// A zero spring keeps the limit hard.
struct SoftJointLimitSpring {
    float spring = 0;
    float damper = 0;

    template <class V> void Fields(V& v) {
        v("spring", spring);
        v("damper", damper);
    }
};

} // namespace engine

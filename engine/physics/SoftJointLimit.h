#pragma once

namespace engine {

// One joint limit: metres for the linear limit, degrees for angular ones.
struct SoftJointLimit {
    float limit = 0;
    float bounciness = 0;       // 0..1, kept for content; the joint solver does not bounce
    float contactDistance = 0;  // kept for content

    template <class V> void Fields(V& v) {
        v("limit", limit);
        v("bounciness", bounciness);
        v("contactDistance", contactDistance);
    }
};

} // namespace engine

/*
 * Steps a car's bone followers from FixedUpdate and skips them while the car is far from the
 * player or its skin has settled. Followers enter the list through Register, and Start looks up
 * the traffic component and the solver that decide about skipping; a car with neither steps its
 * followers without a break. MustRunWhileIdle is consulted once the skin has settled.
 */
#include "game/softbody/FollowTargetJointContainer.h"

#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/FollowTargetJoint.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/TheSolver.h"
#include "packages/traffic/TrafficVehicle.h"

ENGINE_REGISTER(FollowTargetJointContainer) {
    t.Field("followTargetJoints", &FollowTargetJointContainer::followTargetJoints);
    t.Field("vehicleComponent", &FollowTargetJointContainer::vehicleComponent);
}

void FollowTargetJointContainer::Register(FollowTargetJoint* follower) { followTargetJoints.emplace_back(follower); }

void FollowTargetJointContainer::Start() {
    vehicleComponent = GetComponentInParent<traffic::TrafficVehicle>(true);
    solver_ = GetComponentInParent<TheSolver>(true);
}

bool FollowTargetJointContainer::MustRunWhileIdle() {
    // Strong followers and always-on skin points are rare and one-way: looked for once a second.
    const float now = engine::Time::fixedTime();
    // The start value of -1 makes the first call search at once; a search at 3.0 s is then reused
    // until 4.0 s.
    if (now < nextIdleCheck_) return mustRunWhileIdle_;
    nextIdleCheck_ = now + 1;
    // Stored before the search so that both early returns leave true in the cache.
    mustRunWhileIdle_ = true;
    for (const engine::Ref<FollowTargetJoint>& ref : followTargetJoints) {
        const FollowTargetJoint* f = ref.get();
        if (!f) continue;
        if (f->isStrong) return true;
        if (const engine::Transform* t = f->target.get())
            if (const OrangeSphere* s = t->gameObject()->GetComponent<OrangeSphere>(); s && s->alwaysOn) return true;
    }
    mustRunWhileIdle_ = false;
    return false;
}

void FollowTargetJointContainer::FixedUpdate() {
    if (const traffic::TrafficVehicle* v = vehicleComponent.get(); v && v->isPlayerFar) return;
    // Skin points stand still while the solver sleeps: nothing to follow once the bones caught up.
    if (const TheSolver* s = solver_.get(); s && !s->SkinSettling() && !MustRunWhileIdle()) return;
    // Backwards, because erasing entry i shifts the entries behind it, which have already been
    // stepped.
    for (std::size_t i = followTargetJoints.size(); i-- > 0;) {
        FollowTargetJoint* f = followTargetJoints[i].get();
        if (!f || !f->isActiveAndEnabled()) {
            followTargetJoints.erase(followTargetJoints.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        f->PublicFixedUpdate();
    }
}

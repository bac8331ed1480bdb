#include "game/softbody/FollowWheel.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(FollowWheel) {
    t.Field("yellowTarget", &FollowWheel::yellowTarget);
    t.Field("lookAtYellow", &FollowWheel::lookAtYellow);
    t.Field("initTarget", &FollowWheel::initTarget);
    t.Field("newPivot", &FollowWheel::newPivot);
    t.Field("target", &FollowWheel::target);
    t.Field("lookAt", &FollowWheel::lookAt);
    t.Field("dir", &FollowWheel::dir);
    t.Field("whatToRotate", &FollowWheel::whatToRotate);
}

// The pivot following arrives with the skin assembly and the wheels.
void FollowWheel::FollowYellow() {}

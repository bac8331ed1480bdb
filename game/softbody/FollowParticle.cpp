/*
 * Moves its object under the configured target once, in Awake; without a target it logs an error
 * and changes nothing.
 */
#include "game/softbody/FollowParticle.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

ENGINE_REGISTER(FollowParticle) { t.Field("target", &FollowParticle::target); }

void FollowParticle::Awake() {
    engine::Transform* t = target.get();
    if (!t) {
        engine::Log::Error("no target for particle!");
        return;
    }
    transform()->SetParent(t, true);
}

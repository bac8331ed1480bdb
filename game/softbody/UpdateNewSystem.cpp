/*
 * Pushes three shared settings into a list of skin points. Awake collects the points, and Update
 * copies the values again each frame, so a change made here at run time reaches them and a
 * differing value set on a point directly does not last.
 */
#include "game/softbody/UpdateNewSystem.h"

#include "engine/core/TypeBuilder.h"
#include "game/softbody/OrangeSphere.h"

ENGINE_REGISTER(UpdateNewSystem) {
    t.Field("isSingle", &UpdateNewSystem::isSingle);
    t.Field("maxDistance", &UpdateNewSystem::maxDistance);
    t.Field("nearestYellowAmountToInterpolate", &UpdateNewSystem::nearestYellowAmountToInterpolate);
    t.Field("orangeSpheres", &UpdateNewSystem::orangeSpheres);
}

void UpdateNewSystem::Awake() {
    orangeSpheres.clear();
    // The list is built only here, so points added below this object later are not picked up.
    for (OrangeSphere* s : gameObject()->GetComponentsInChildren<OrangeSphere>()) orangeSpheres.emplace_back(s);
    CopySettings();
}

void UpdateNewSystem::Update() { CopySettings(); }

void UpdateNewSystem::CopySettings() {
    for (const engine::Ref<OrangeSphere>& ref : orangeSpheres) {
        if (OrangeSphere* s = ref.get()) {
            s->SetIsSingle(isSingle);
            s->SetMaxDistance(maxDistance);
            s->SetNearestYellowAmountToInterpolate(nearestYellowAmountToInterpolate);
        }
    }
}

/*
 * Keeps a car's skin points and a countdown for their work. WakeMeUp sets one second, LateUpdate
 * runs it down and ResetTimer ends it, though sphere editing sets it back to 1 on the next
 * LateUpdate.
 */
#include "game/softbody/OrangeContainer.h"

#include "engine/core/Time.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/OrangeSphere.h"
#include "game/softbody/SpheresManager.h"

ENGINE_REGISTER(OrangeContainer) {
    t.Field("spheres", &OrangeContainer::spheres);
    t.Field("activeTimer", &OrangeContainer::activeTimer);
}

void OrangeContainer::Awake() { activeTimer = 0; }

void OrangeContainer::LateUpdate() {
    if (const SpheresManager* editing = SpheresManager::Instance.get(); editing && editing->isOn) activeTimer = 1;
    else if (activeTimer > 0) activeTimer -= engine::Time::deltaTime();
}

void OrangeContainer::AddSphere(OrangeSphere* sphere) { spheres.emplace_back(sphere); }

void OrangeContainer::WakeMeUp() { activeTimer = 1; }

void OrangeContainer::ResetTimer() { activeTimer = 0; }

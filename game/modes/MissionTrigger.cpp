/*
 * Narrows each entering collider down to a contact node, then its car, then the wanted side, and
 * runs the derived class's Action on a match. While isTriggered is set, further entries are
 * ignored, so several nodes of one car fire it once.
 */
#include "game/modes/MissionTrigger.h"

#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionFlow.h"
#include "game/softbody/PostProcessJpint.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(MissionTrigger) {
    t.Field("isForEnemy", &MissionTrigger::isForEnemy);
    t.Field("isTriggered", &MissionTrigger::isTriggered);
}

void MissionTrigger::Start() {
    if (auto* r = GetComponent<engine::MeshRenderer>()) r->SetEnabled(false);
}

Mission* MissionTrigger::ParentMission() const { return gameObject()->GetComponentInParent<Mission>(true); }

void MissionTrigger::OnTriggerEnter(engine::Collider& other) {
    if (isTriggered) return;
    if (!other.gameObject()->GetComponent<PostProcessJpint>()) return;
    auto* car = other.gameObject()->GetComponentInParent<vehicle::VehicleController>(true);
    if (!car) return;
    const bool isPlayer = car == MissionFlow::PlayerCar();
    // Equal flags mean the wrong side: the player (true) at an enemy trigger (true) is turned
    // away.
    if (isPlayer == isForEnemy) return;
    Action();
    isTriggered = true;
}

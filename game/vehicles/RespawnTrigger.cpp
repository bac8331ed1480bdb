/*
 * Reloads the play scene when a contact node of the driven car enters the trigger. OnTriggerEnter
 * filters colliders with IsDrivenCarNode, shows the loading screen, then calls
 * GamemodeSelector::LoadPlaymode.
 */
#include "game/vehicles/RespawnTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "game/softbody/PostProcessJpint.h"
#include "engine/core/SceneObject.h"
#include "game/state/GamemodeSelector.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicles/VehicleSpawner.h"

ENGINE_REGISTER(RespawnTrigger) { t.Field("respawned", &RespawnTrigger::respawned); }

bool RespawnTrigger::IsDrivenCarNode(const engine::Collider& other) {
    engine::SceneObject* o = other.gameObject();
    if (!o->GetComponent<PostProcessJpint>()) return false;
    VehicleSpawner* spawner = VehicleSpawner::Instance.get();
    // With no spawner there is no driven car to compare with; a spawner that has no current car
    // gives false below instead.
    if (!spawner) return true;
    engine::SceneObject* driven = spawner->GetCurrentCar();
    // Traffic and parked cars falling off the map just fall; only the player's car reloads.
    return driven && o->transform()->IsChildOf(*driven->transform());
}

void RespawnTrigger::OnTriggerEnter(engine::Collider& other) {
    // Several nodes of one car can enter one after another; respawned keeps the later ones from
    // starting another reload.
    if (respawned || !IsDrivenCarNode(other)) return;
    if (BeamCanvas* hud = BeamCanvas::Instance.get())
        if (engine::SceneObject* loading = hud->popupLoading.get()) loading->SetActive(true);
    engine::Log::Info("OTHER LOADING");
    GamemodeSelector::LoadPlaymode();
    respawned = true;
}

/*
 * Shows one catalogue car at a time at this object's placement. SpawnTheCar hides the car in the
 * currentCar slot, moves currentCar to the new index, then reuses that slot's car or makes one
 * from its template. Repainting and door actions go through GetCurrentCar, so they act on the slot
 * that currentCar names and do nothing when it is empty. Awake publishes Instance, through which
 * the garage screen reaches the showroom.
 */
#include "game/vehicles/GarageSpawn.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/cameras/CameraControl.h"
#include "game/cameras/VehicleCamera.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
#include "game/vehicle_parts/CarCustomizer.h"
#include "game/vehicle_parts/DetachablePart.h"
#include "game/vehicle_parts/OpenablePart.h"
#include "packages/ik/FabrikChain.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

using engine::SceneObject;

ENGINE_REGISTER(GarageSpawn) {
    t.Field("cars", &GarageSpawn::cars);
    t.Field("currentCar", &GarageSpawn::currentCar);
    t.Field("camPos", &GarageSpawn::camPos);
    t.Field("cameraControl", &GarageSpawn::cameraControl);
}


void GarageSpawn::Awake() { Instance = this; }

void GarageSpawn::Start() {
    // The list only grows, so cars already made keep their slots. SpawnTheCar does the same and so
    // works before Start has run.
    if (cars.size() < GameData::carInfos().size()) cars.resize(GameData::carInfos().size());
    // Without a garage screen (the bare garage state) the showroom shows the current car itself.
    if (SessionData* s = SessionData::Instance.get(); s && s->CurrentGameState == SessionData::GameStates::Garage) SpawnTheCar(s->currentCar);
}

void GarageSpawn::OnDestroy() {
    // A newer showroom may have taken Instance in its own Awake, and the end of the older one must
    // not clear it.
    if (Instance.get() == this) Instance.Reset();
}

SceneObject* GarageSpawn::GetCurrentCar() const {
    return currentCar >= 0 && currentCar < static_cast<int>(cars.size()) ? cars[static_cast<std::size_t>(currentCar)].get() : nullptr;
}

void GarageSpawn::SpawnTheCar(int i) {
    const auto& infos = GameData::carInfos();
    if (i < 0 || i >= static_cast<int>(infos.size())) {
        engine::Log::Error("WTF CAR INDEX");
        return;
    }
    if (cars.size() < infos.size()) cars.resize(infos.size());
    // Hidden before currentCar changes, since GetCurrentCar finds the old car through that index.
    if (SceneObject* shown = GetCurrentCar()) shown->SetActive(false);
    currentCar = i;
    // The offset lifts the car along world up: a spot at height 1 with an offset of 0.5 puts it at
    // 1.5.
    const engine::Vector3 at = transform()->position() + engine::Vector3::up() * infos[static_cast<std::size_t>(i)].spawnOffset;
    SceneObject* car = cars[static_cast<std::size_t>(i)].get();
    if (car) {
        car->transform()->SetPositionAndRotation(at, transform()->rotation());
        car->SetActive(true);
    } else {
        auto tmpl = GameData::LoadCarTemplate(i);
        // Without a template the slot stays empty, so nothing is shown, and the next call for this
        // car tries to load it again.
        if (!tmpl) return;
        car = SceneObject::Instantiate(*tmpl, at, transform()->rotation());
        // A template may be set up as a traffic car; its front trigger is switched off and its
        // traffic component removed, so it stands here for display alone.
        if (auto* traffic = car->GetComponent<traffic::TrafficVehicle>()) {
            if (SceneObject* trigger = traffic->frontTrigger.get()) trigger->SetActive(false);
            SceneObject::Destroy(traffic);
        }
        for (ik::FabrikChain* chain : car->GetComponentsInChildren<ik::FabrikChain>(true)) chain->SetEnabled(false);
        car->SetActive(true);
        // Showroom cars are silent.
        if (auto* v = car->GetComponentInChildren<vehicle::VehicleController>(true)) v->engineSound.baseVolume = 0;
        cars[static_cast<std::size_t>(i)] = car;
    }
    if (VehicleCamera* cam = SceneObject::FindObjectOfType<VehicleCamera>())
        cam->SetTarget(car->GetComponentInChildren<vehicle::VehicleController>(true));
    // Done for a reused car too: its colour may have changed while it was hidden, and its doors
    // may have been left open.
    RepaintCurrent();
    ResetPartsCurrent();
}

void GarageSpawn::RepaintCurrent() {
    if (SceneObject* car = GetCurrentCar())
        if (auto* paint = car->GetComponentInChildren<CarCustomizer>(true)) paint->RepaintMe();
}

void GarageSpawn::ResetPartsCurrent() { ForEachOpenable(Doors::Reset); }

void GarageSpawn::ForEachOpenable(Doors action) {
    SceneObject* car = GetCurrentCar();
    if (!car) return;
    for (OpenablePart* part : car->GetComponentsInChildren<OpenablePart>(true)) {
        if (auto* detachable = part->GetComponent<DetachablePart>()) detachable->PublicDisableAllIK();
        switch (action) {
        case Doors::Open: part->OpenMe(); break;
        case Doors::Close: part->CloseMe(); break;
        case Doors::Reset: part->ResetMe(); break;
        }
    }
}

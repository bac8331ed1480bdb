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
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

using engine::SceneObject;

ENGINE_REGISTER(GarageSpawn) {
    t.Field("cars", &GarageSpawn::cars);
    t.Field("currentCar", &GarageSpawn::currentCar);
    t.Field("camPos", &GarageSpawn::camPos);
    t.Field("cameraControl", &GarageSpawn::cameraControl);
}

namespace {
// Every component under `root` (inactive ones included) registered as `type`.
std::vector<engine::Component*> ComponentsNamed(SceneObject& root, const std::string& type) {
    std::vector<engine::Component*> out;
    for (engine::Component* c : root.GetComponentsInChildren<engine::Component>(true))
        if (c && c->GetType().name() == type) out.push_back(c);
    return out;
}

void CallMethod(engine::Component& c, const char* method) {
    if (const engine::MethodInfo* m = c.GetType().FindMethod(method)) m->call(c, engine::MethodArg{});
}
} // namespace

void GarageSpawn::Awake() { Instance = this; }

void GarageSpawn::Start() {
    if (cars.size() < GameData::carInfos().size()) cars.resize(GameData::carInfos().size());
    // Without a garage screen (the bare garage state) the showroom shows the current car itself.
    if (SessionData* s = SessionData::Instance.get(); s && s->CurrentGameState == SessionData::GameStates::Garage) SpawnTheCar(s->currentCar);
}

void GarageSpawn::OnDestroy() {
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
    if (SceneObject* shown = GetCurrentCar()) shown->SetActive(false);
    currentCar = i;
    const engine::Vector3 at = transform()->position() + engine::Vector3::up() * infos[static_cast<std::size_t>(i)].spawnOffset;
    SceneObject* car = cars[static_cast<std::size_t>(i)].get();
    if (car) {
        car->transform()->SetPositionAndRotation(at, transform()->rotation());
        car->SetActive(true);
    } else {
        auto tmpl = GameData::LoadCarTemplate(i);
        if (!tmpl) return;
        car = SceneObject::Instantiate(*tmpl, at, transform()->rotation());
        if (auto* traffic = car->GetComponent<traffic::TrafficVehicle>()) {
            if (SceneObject* trigger = traffic->frontTrigger.get()) trigger->SetActive(false);
            SceneObject::Destroy(traffic);
        }
        for (engine::Component* chain : ComponentsNamed(*car, ikChainType))
            if (auto* b = dynamic_cast<engine::Behaviour*>(chain)) b->SetEnabled(false);
        car->SetActive(true);
        // Showroom cars are silent.
        if (auto* v = car->GetComponentInChildren<vehicle::VehicleController>(true)) v->engineSound.baseVolume = 0;
        cars[static_cast<std::size_t>(i)] = car;
    }
    if (VehicleCamera* cam = SceneObject::FindObjectOfType<VehicleCamera>())
        cam->SetTarget(car->GetComponentInChildren<vehicle::VehicleController>(true));
    RepaintCurrent();
    ResetPartsCurrent();
}

void GarageSpawn::RepaintCurrent() {
    if (SceneObject* car = GetCurrentCar())
        if (auto* paint = car->GetComponentInChildren<CarCustomizer>(true)) paint->RepaintMe();
}

void GarageSpawn::ResetPartsCurrent() { ForEachOpenable("ResetMe"); }

void GarageSpawn::ForEachOpenable(const std::string& method) {
    SceneObject* car = GetCurrentCar();
    if (!car) return;
    for (engine::Component* part : ComponentsNamed(*car, openablePartType)) {
        for (engine::Component* d : ComponentsNamed(*part->gameObject(), detachablePartType))
            if (d->gameObject() == part->gameObject()) CallMethod(*d, "PublicDisableAllIK");
        CallMethod(*part, method.c_str());
    }
}

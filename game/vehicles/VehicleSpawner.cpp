/*
 * Keeps the cars of a play scene in two parallel lists, spawnedCars and usedCarIndexes, where one
 * position stands for the same car in both. Start settles the spawn point and makes the first car;
 * later calls append a car, swap the driven one within its slot, or move curCarIndex to another.
 * CreateCar only makes the object, and its callers do the list keeping. Spawning and replacing
 * take the model from SessionData, while a plain respawn takes it from usedCarIndexes.
 */
#include "game/vehicles/VehicleSpawner.h"

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/cameras/VehicleCamera.h"
#include "game/modes/Mission.h"
#include "game/modes/MissionsManager.h"
#include "game/softbody/PostProcessJpint.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicle_parts/CarCustomizer.h"
#include "game/vehicle_parts/CarSmoke.h"
#include "game/vehicle_parts/TransparencyManager.h"
#include "packages/carkit/CarCollisionReporter.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

ENGINE_REGISTER(VehicleSpawner) {
    t.Field("spawnPoint", &VehicleSpawner::spawnPoint);
    t.Field("spawnPoints", &VehicleSpawner::spawnPoints);
    t.Field("activePlayerCamera", &VehicleSpawner::activePlayerCamera);
    t.Field("curCarIndex", &VehicleSpawner::curCarIndex);
    t.Field("savedCar", &VehicleSpawner::savedCar);
}

namespace {

// An index outside the catalogue gives 0, so callers can add the result to a height without
// checking the index first.
float SpawnOffset(int carIndex) {
    const auto& cars = GameData::carInfos();
    if (carIndex < 0 || carIndex >= static_cast<int>(cars.size())) return 0;
    return cars[static_cast<std::size_t>(carIndex)].spawnOffset;
}

vehicle::VehicleController* ControllerOf(SceneObject* car) {
    return car ? car->GetComponent<vehicle::VehicleController>() : nullptr;
}

void SetController(SceneObject* car, bool on) {
    if (auto* c = ControllerOf(car)) c->SetEnabled(on);
}

} // namespace

void VehicleSpawner::Awake() {
    Instance = this;
    SessionData* session = SessionData::Instance.get();
    if (!session || session->CurrentGameState != SessionData::GameStates::Playmode) {
        SceneObject::Destroy(gameObject());
        return;
    }
    spawnedCars.clear();
    usedCarIndexes.clear();
}

void VehicleSpawner::OnDestroy() {
    // Cleared only while it still points here, so a spawner created later keeps its place when an
    // older one is destroyed.
    if (Instance.get() == this) Instance.Reset();
}

void VehicleSpawner::Start() {
    SessionData* session = SessionData::Instance.get();
    if (!session) return;
    const int spawn = session->currentSpawn;
    // With three points, currentSpawn 2 picks the last one, while 3 or -1 falls back to the first.
    // With an empty list, a spawnPoint set beforehand stays.
    if (spawn >= 0 && spawn < static_cast<int>(spawnPoints.size())) spawnPoint = spawnPoints[static_cast<std::size_t>(spawn)];
    else if (!spawnPoints.empty()) spawnPoint = spawnPoints.front();
    // Mission mode places the car at the mission's start and then hands over to the mission.
    const bool mission = session->CurrentMode == SessionData::Modes::Mission;
    Mission* running = mission && MissionsManager::Instance ? MissionsManager::Instance->currentMission.get() : nullptr;
    if (running && running->playerSpawn) spawnPoint = running->playerSpawn;
    // Must follow the choice of spawnPoint, which it reads, and precede the mission steps:
    // DisableAllDynamics walks spawnedCars, which Awake left empty.
    SpawnVehicle();
    if (mission) {
        if (MissionsManager* manager = MissionsManager::Instance.get()) manager->PreviewMission();
        // A mission starts with every collision hull off.
        DisableAllDynamics();
    }
}

// The lists, lastCar and the camera are left to the caller. Extra cars are made with stripTraffic
// off and keep their traffic component; a later respawn of such a car strips it.
SceneObject* VehicleSpawner::CreateCar(int carIndex, const Vector3& position, const Quaternion& rotation, bool stripTraffic) {
    std::shared_ptr<engine::Template> tmpl = GameData::LoadCarTemplate(carIndex);
    if (!tmpl) return nullptr;
    SceneObject* car = SceneObject::Instantiate(*tmpl, position, rotation);
    if (stripTraffic)
        if (auto* traffic = car->GetComponent<traffic::TrafficVehicle>()) {
            // The trigger is reached through the traffic component, so it is switched off while
            // that component is still there to name it.
            if (SceneObject* trigger = traffic->frontTrigger.get()) trigger->SetActive(false);
            SceneObject::Destroy(traffic);
        }
    // Every car tells the camera when the driven one hits something.
    if (!car->GetComponent<carkit::CarCollisionReporter>()) car->AddComponent<carkit::CarCollisionReporter>();
    car->SetActive(true);
    return car;
}

void VehicleSpawner::TargetCamera(SceneObject& car) {
    if (VehicleCamera* cam = activePlayerCamera.get()) cam->SetTarget(ControllerOf(&car));
}

void VehicleSpawner::SpawnVehicle() {
    SessionData* session = SessionData::Instance.get();
    if (!session) return;
    const int index = session->currentCar;
    // Recorded before the checks below, so it names the requested model even when no car comes of
    // it.
    session->lastSpawnedCar = index;
    if (!spawnPoint) {
        engine::Log::Error("VehicleSpawner: the map has no spawn point; no car");
        return;
    }
    // The model's offset lifts the car above the point: with a point at height 10 and an offset of
    // 0.3, the car starts at 10.3.
    const Vector3 at = spawnPoint->position() + Vector3::up() * SpawnOffset(index);
    SceneObject* car = CreateCar(index, at, spawnPoint->rotation(), true);
    if (!car) return;
    TargetCamera(*car);
    lastCar = car;
    // Both lists must grow together, because RespawnVehicle looks up the model at the car's
    // position in spawnedCars. curCarIndex is not touched: the first car becomes entry 0, which is
    // the default index.
    spawnedCars.emplace_back(car);
    usedCarIndexes.push_back(index);
    if (auto* custom = car->GetComponent<CarCustomizer>()) custom->respawnDelta = SpawnOffset(index);
}

// The copy takes over the old car's slot, so the indexes of the other cars stay valid.
void VehicleSpawner::RespawnVehicle() {
    SceneObject* old = lastCar.get();
    if (!old || curCarIndex < 0 || curCarIndex >= GetNumOfVehicles()) {
        engine::Log::Warning("VehicleSpawner: no driven car to respawn");
        return;
    }
    const int index = usedCarIndexes[static_cast<std::size_t>(curCarIndex)];
    std::shared_ptr<engine::Template> tmpl = GameData::LoadCarTemplate(index);
    // Tested while the old car is still untouched, so a template that fails to load leaves the
    // player with the car as it was.
    if (!tmpl) return;
    // The see-through body goes back onto the car that has it before that car goes.
    if (TransparencyManager* glass = TransparencyManager::Instance.get()) glass->TurnMeOff();
    if (VehicleCamera* cam = activePlayerCamera.get()) cam->ResetCameraToTps();
    // The old car goes inactive before CreateCar activates the copy, so the two are not active in
    // the same place together.
    old->SetActive(false);
    // Only the heading survives: angles of (10, 90, 180) become (0, 90, 0), which sets an
    // overturned car upright.
    const float yaw = old->transform()->eulerAngles().y;
    const Quaternion upright = Quaternion::Euler(0, yaw, 0);
    // The extra 0.5 comes on top of the model's offset: from height 2 with an offset of 0.3, the
    // copy starts at 2.8.
    const Vector3 at = old->transform()->position() + Vector3::up() * (0.5f + SpawnOffset(index));
    SceneObject* car = CreateCar(index, at, upright, true);
    SceneObject::Destroy(old);
    if (!car) return;
    TargetCamera(*car);
    lastCar = car;
    spawnedCars[static_cast<std::size_t>(curCarIndex)] = Ref<SceneObject>(car);
    // The copy's hull comes in the template's state, whatever the old car's was, so it is switched
    // on again when there are other cars.
    DynamicMeshForAll();
    if (BeamCanvas* hud = BeamCanvas::Instance.get()) hud->CloseBroken();
    if (auto* custom = car->GetComponent<CarCustomizer>()) custom->respawnDelta = SpawnOffset(index);
}

void VehicleSpawner::ReplaceCar() {
    SessionData* session = SessionData::Instance.get();
    if (!session || curCarIndex < 0 || curCarIndex >= GetNumOfVehicles()) return;
    if (!GameData::LoadCarTemplate(session->currentCar)) return;  // logged; the driven car stays
    // Rewriting the slot's model is what turns the respawn into a replacement: RespawnVehicle
    // reads it back and builds the new model at the old car's place and heading.
    usedCarIndexes[static_cast<std::size_t>(curCarIndex)] = session->currentCar;
    session->lastSpawnedCar = session->currentCar;
    RespawnVehicle();
}

bool VehicleSpawner::IsSpotTaken(const Vector3& p, float radius) {
    const Vector3 from = p + Vector3::up() * 10;
    // Every hit counts: a car's body may be met before the nodes inside it. The sweep reaches far
    // below any map rather than to infinity (a sweep needs an end).
    for (const engine::RaycastHit& hit :
         engine::Physics::SphereCastAll(from, radius, Vector3::down(), kOccupancySweep, engine::Physics::AllLayers)) {
        engine::Collider* c = hit.collider.get();
        if (!c) continue;
        SceneObject* o = c->gameObject();
        // One of three signs on the hit object is enough, and a controller is also looked for on
        // its parents, inactive ones included. Ground and props that show none of them do not
        // block the spot.
        if (o->GetComponent<PostProcessJpint>() || IsCollisionHull(*o) || o->GetComponentInParent<vehicle::VehicleController>(true))
            return true;
    }
    return false;
}

Vector3 VehicleSpawner::FindFreeSpot(Vector3 p, const Vector3& forward) {
    if (!IsSpotTaken(p, kOccupancyRadius)) return p;
    // Each spot further on is tested again, with a sphere that the car one step behind does not
    // reach, so a third car never lands inside the second.
    p += forward * kOccupancyStep;
    // With a forward of length 1, the spots 5, 10 and so on up to 155 ahead are tested with radius
    // 2.5. If all are taken, the car goes to 160, which is not tested.
    for (int i = 1; i < kOccupancyTries && IsSpotTaken(p, kOccupancyStep * 0.5f); ++i) p += forward * kOccupancyStep;
    return p;
}

void VehicleSpawner::SpawnExtraCar() {
    SessionData* session = SessionData::Instance.get();
    if (!session || !spawnPoint) return;
    const int index = session->currentCar;
    session->lastSpawnedCar = index;
    // Cars made this frame are not in the physics world yet.
    engine::Physics::SyncTransforms();
    const Vector3 p = FindFreeSpot(spawnPoint->position() + Vector3::up() * SpawnOffset(index), spawnPoint->forward());
    SceneObject* car = CreateCar(index, p, spawnPoint->rotation(), false);
    if (!car) return;
    spawnedCars.emplace_back(car);
    usedCarIndexes.push_back(index);
    // The new car is parked until it is chosen. The timed call switches off this very car (not
    // whichever is newest then), so two cars added at once never leave the first one driving.
    StartRoutine([](Ref<VehicleSpawner> self, Ref<SceneObject> added) -> engine::Routine {
        // The spawner and the car come in as parameters, which the coroutine keeps in its own
        // frame; captures would die with the temporary lambda. Both are tested after the wait
        // because either may be gone by then.
        co_await engine::WaitForSeconds(0);
        // A car that was selected during the wait is lastCar by now and keeps its controller on.
        if (self && added && added.get() != self->lastCar.get()) SetController(added.get(), false);
    }(Ref<VehicleSpawner>(this), Ref<SceneObject>(car)));
    DynamicMeshForAll();
    if (auto* custom = car->GetComponent<CarCustomizer>()) custom->respawnDelta = SpawnOffset(index);
    StartRoutine([](Ref<VehicleSpawner> self) -> engine::Routine {
        // This wait is longer than the one above, so the new car is first parked and then switched
        // on by SelectCar. It picks whichever car is newest when it fires.
        co_await engine::WaitForSeconds(0.01);
        if (self) self->SelectLastSpawned();
    }(Ref<VehicleSpawner>(this)));
}

void VehicleSpawner::DisableLastSpawned() {
    if (!spawnedCars.empty()) SetController(spawnedCars.back().get(), false);
}

void VehicleSpawner::SelectCar(int newIndex) {
    if (newIndex < 0 || newIndex >= GetNumOfVehicles()) {
        engine::Log::Warning("VehicleSpawner: no car ", newIndex, " among ", GetNumOfVehicles());
        return;
    }
    if (TransparencyManager* glass = TransparencyManager::Instance.get()) glass->TurnMeOff();
    // The old controller goes off before the new one goes on, so selecting the car already driven
    // still ends with it switched on.
    if (curCarIndex >= 0 && curCarIndex < GetNumOfVehicles()) SetController(spawnedCars[static_cast<std::size_t>(curCarIndex)].get(), false);
    curCarIndex = newIndex;
    lastCar = spawnedCars[static_cast<std::size_t>(curCarIndex)];
    SceneObject* car = lastCar.get();
    if (!car) return;
    SetController(car, true);
    TargetCamera(*car);
    BeamCanvas* hud = BeamCanvas::Instance.get();
    // Closed for every switch and opened again below only when the new car's flame is active, so
    // the last car's panel does not carry over.
    if (hud) hud->CloseBroken();
    // A car wrecked while parked shows its smoke and flame now that it is driven, and offers repair.
    if (CarSmoke* engineState = car->GetComponentInChildren<CarSmoke>(true)) {
        engineState->ShowStages();
        if (SceneObject* flame = engineState->flame.get(); hud && flame && flame->activeSelf()) hud->OpenBroken();
    }
}

// With no cars this passes -1, which SelectCar logs and ignores.
void VehicleSpawner::SelectLastSpawned() { SelectCar(GetNumOfVehicles() - 1); }

void VehicleSpawner::ChangeCar() {
    if (spawnedCars.empty()) return;
    // With three cars, 0 goes to 1, 1 to 2, and 2 back to 0. A lone car is simply selected again.
    const int next = curCarIndex + 1;
    SelectCar(next >= GetNumOfVehicles() ? 0 : next);
}

void VehicleSpawner::SetCar(int index) { SelectCar(index); }

void VehicleSpawner::SitInTheCar(SceneObject* car) {
    int found = -1;
    // The test on car keeps a null argument from matching an entry whose reference is empty.
    for (std::size_t i = 0; i < spawnedCars.size(); ++i)
        if (car && spawnedCars[i].get() == car) found = static_cast<int>(i);
    if (found < 0) {
        engine::Log::Warning("VehicleSpawner: \"", car ? car->name : std::string("no car"),
                             "\" is not one of the spawned cars; the driven car stays");
        return;
    }
    savedCar = found;
    SetCar(savedCar);
}

bool VehicleSpawner::IsCollisionHull(const SceneObject& o) {
    // The registered name has to match exactly, so a type derived from the hull's under another
    // name is not found.
    for (const auto& c : o.components())
        if (c && c->GetType().name() == collisionHullType) return true;
    return false;
}

void VehicleSpawner::SetCollisionHullActive(SceneObject& car, bool active, bool includeInactive) {
    // Depth first, the car's own object included; the first hull found is the car's.
    std::vector<SceneObject*> open{&car};
    while (!open.empty()) {
        SceneObject* o = open.back();
        open.pop_back();
        // The children of a skipped object are not pushed, so its whole subtree is left out.
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (IsCollisionHull(*o)) {
            o->SetActive(active);
            return;
        }
        // Pushed in reverse because the stack pops the newest entry: children A, B, C are visited
        // as A with all below it, then B, then C.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) open.push_back(it->get());
    }
}

void VehicleSpawner::DynamicMeshForAll() {
    if (spawnedCars.size() < 2) return;
    // Inactive objects are included because hulls switched off by DisableAllDynamics would
    // otherwise be passed over and stay off.
    for (const Ref<SceneObject>& car : spawnedCars)
        if (SceneObject* c = car.get()) SetCollisionHullActive(*c, true, true);
}

void VehicleSpawner::DisableAllDynamics() {
    for (const Ref<SceneObject>& car : spawnedCars)
        if (SceneObject* c = car.get()) SetCollisionHullActive(*c, false, false);
}

SceneObject* VehicleSpawner::GetCar(int index) const {
    if (index < 0 || index >= GetNumOfVehicles()) return nullptr;
    // The entry itself may be empty, so a valid index does not guarantee a car and callers have to
    // test the result.
    return spawnedCars[static_cast<std::size_t>(index)].get();
}

SceneObject* VehicleSpawner::GetCurrentCar() const { return GetCar(curCarIndex); }

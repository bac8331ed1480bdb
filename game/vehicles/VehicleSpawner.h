#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class SceneObject;
class Transform;
} // namespace engine
class VehicleCamera;

// The one owner of the cars of a play scene: creates the chosen car at the chosen spawn point,
// points the vehicle camera at the driven car, and serves respawn, replace, extra cars, switching
// and getting into a car. Only exists in the play state (it removes itself in menu and garage).
class VehicleSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(VehicleSpawner, engine::Behaviour)
public:
    // The spawner of the running play scene; set when the component is created.
    static inline engine::Ref<VehicleSpawner> Instance;

    engine::Ref<engine::Transform> spawnPoint;                // where the first and every extra car appear
    std::vector<engine::Ref<engine::Transform>> spawnPoints;  // the map's spawn points, handed over by the scene flow
    engine::Ref<VehicleCamera> activePlayerCamera;            // follows the driven car
    engine::Ref<engine::SceneObject> lastCar;                 // the car driven now
    int curCarIndex = 0;                                      // index of the driven car in spawnedCars
    std::vector<engine::Ref<engine::SceneObject>> spawnedCars;  // every car made, in spawn order
    std::vector<int> usedCarIndexes;                          // catalogue index of each spawned car
    int savedCar = 0;                                         // index found by the last SitInTheCar

    // Radius (m) of the free-spot test of extra cars and how far (m) a taken spot moves them on.
    static constexpr float kOccupancyRadius = 5;
    static constexpr float kOccupancyStep = 5;
    // Spots tried before an extra car is placed on the last one anyway.
    static constexpr int kOccupancyTries = 32;
    static constexpr float kOccupancySweep = 2000;  // m the free-spot test looks down

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Creates the chosen car (SessionData currentCar) at spawnPoint and makes it the driven car.
    void SpawnVehicle();
    // Replaces the driven car by a fresh, upright copy of the same model at its own place.
    void RespawnVehicle();
    // Replaces the driven car by a fresh copy of the model chosen now (SessionData currentCar).
    void ReplaceCar();
    // Adds a car of the chosen model at the first free spot ahead of the spawn point and, 0.01 s
    // later, makes it the driven car.
    void SpawnExtraCar();
    // Switches the vehicle controller of the newest car off.
    void DisableLastSpawned();
    // Makes the newest car the driven car.
    void SelectLastSpawned();
    // Makes the next car in spawn order the driven car, wrapping to the first.
    void ChangeCar();
    // Makes entry index of spawnedCars the driven car; an index outside the list is logged and ignored.
    void SetCar(int index);
    // Makes the given car the driven car when the spawner made it; any other car is logged and
    // leaves the driven car as it is.
    void SitInTheCar(engine::SceneObject* car);
    // With two or more cars, switches every car's collision hull on.
    void DynamicMeshForAll();
    // Switches every car's collision hull off.
    void DisableAllDynamics();

    // The list itself (shared, not a copy).
    std::vector<engine::Ref<engine::SceneObject>>& GetSpawnedCars() { return spawnedCars; }
    // Entry index of spawnedCars, or null outside the list.
    engine::SceneObject* GetCar(int index) const;
    // The driven car (entry curCarIndex), or null before the first car.
    engine::SceneObject* GetCurrentCar() const;
    int GetNumOfVehicles() const { return static_cast<int>(spawnedCars.size()); }

    // Where an extra car for the spawn position p goes: p itself when no car is within
    // kOccupancyRadius, else the first spot stepping kOccupancyStep along forward where no car
    // stands (within half a step).
    static engine::Vector3 FindFreeSpot(engine::Vector3 p, const engine::Vector3& forward);
    // True when a sphere of the radius (m) cast down from 10 m above p touches a car.
    static bool IsSpotTaken(const engine::Vector3& p, float radius);
    // Registered name of the component that makes a car's collision hull; found by name, so the
    // spawner serves cars with and without a hull alike.
    static inline std::string collisionHullType = "DynamicMesh";
    static bool IsCollisionHull(const engine::SceneObject& object);
    // Switches the object of a car's collision hull on or off (inactive ones are found only when
    // includeInactive).
    static void SetCollisionHullActive(engine::SceneObject& car, bool active, bool includeInactive);

private:
    // Makes a copy of the catalogue car at the placement, activated; null (logged) when the
    // catalogue has no such car.
    engine::SceneObject* CreateCar(int carIndex, const engine::Vector3& position, const engine::Quaternion& rotation,
                                   bool stripTraffic);
    void SelectCar(int newIndex);
    void TargetCamera(engine::SceneObject& car);
};

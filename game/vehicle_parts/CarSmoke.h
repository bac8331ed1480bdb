#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class ParticleSystem;
class Transform;
}
namespace traffic {
class TrafficVehicle;
}
namespace vehicle {
class VehicleController;
}
class PostProcessJpint;

// The engine's state, watched through the contact nodes around it: a dent deeper than
// minCrackDistance makes it smoke, deeper than minCrashDistance sets it on fire and marks the
// car wrecked (the wrecked-car popup offers repair). The deepest dent so far, as a share of the
// fire depth (squared), is the damage of the engine and the gearbox, so a dented engine loses
// power. Smoke and flame show only on the driven car; a car that reached a stage while parked
// shows it once it becomes the driven car. Stages never go back (repair makes a new car).
class CarSmoke : public engine::Behaviour {
    ENGINE_COMPONENT(CarSmoke, engine::Behaviour)
public:
    engine::Ref<engine::Transform> target;                 // the effect is moved under it when created
    engine::Ref<vehicle::VehicleController> vc;            // the car
    float maxMagnitude = 0;                                // largest squared node displacement seen (m²)
    std::vector<engine::Ref<PostProcessJpint>> mySpheres;  // the nodes around the engine
    std::vector<engine::Vector3> initialLocPoses;          // their rest local positions
    bool isCracked = false;                                // smoking
    bool isCrashed = false;                                // burning: the car is wrecked
    float minCrackDistance = 0.1f;                         // m of dent that starts the smoke
    float minCrashDistance = 0.3f;                         // m of dent that starts the fire
    engine::Ref<engine::SceneObject> smoke;                // the smoke effect, inactive until it smokes
    engine::Ref<engine::SceneObject> flame;                // the flame effect, inactive until it burns
    engine::Ref<engine::ParticleSystem> smokeFx;
    engine::Ref<engine::ParticleSystem> flameFx;
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;  // set on traffic cars
    bool isEngineParticles = true;                          // engine particles allowed
    bool isEngineParticlesOld = true;                       // value applied last

    // Fire stage: shows smoke and flame on the driven car; for the driven car (not traffic)
    // counts a wrecked car (the third one asks for a rating) and opens the wrecked-car popup.
    void CrashMe();
    // Smoke stage (nothing once burning): shows the smoke on the driven car.
    void CrackMe();
    // Stores every watched node's local position as its rest position.
    void SetInitialPoses();
    // Shows the stages reached so far when this is the driven car (the spawner calls it when it
    // switches cars, before it looks for the flame).
    void ShowStages();
    // Whether the car is the one the player drives: the spawner's current car, or any car in a
    // scene without a spawner (the crash lab).
    bool IsDrivenCar() const;
    // Seconds of the physics clock when the smoke and the fire began (below 0: not yet).
    float smokeTime() const { return smokeTime_; }
    float fireTime() const { return fireTime_; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void ApplyEmission(bool on);

    float smokeTime_ = -1;
    float fireTime_ = -1;
};

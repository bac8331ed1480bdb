#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "packages/vehicle/Brakes.h"
#include "packages/vehicle/EngineSoundMixer.h"
#include "packages/vehicle/FlipOverModule.h"
#include "packages/vehicle/LightsManager.h"
#include "packages/vehicle/Powertrain.h"
#include "packages/vehicle/Steering.h"
#include "packages/vehicle/TransmissionType.h"
#include "packages/vehicle/VehicleInputHandler.h"
#include "packages/vehicle/WheelController.h"

namespace engine {
class Collider;
class Rigidbody;
}

namespace vehicle {

// A drivable car: on the object of the car's rigid body, with its wheels below. Its enable flag
// marks the car the player drives; the active vehicle is the one enabled last that is still
// enabled. A switched-off car is parked, not dead: it stands on its wheels with the handbrake on
// and takes no driver input.
class VehicleController : public engine::Behaviour {
    ENGINE_COMPONENT(VehicleController, engine::Behaviour)
public:
    TransmissionType transmissionType = TransmissionType::Automatic;
    // Mixer of this vehicle's engine and body sounds (its "attenuation" parameter is its level).
    std::shared_ptr<engine::AudioMixer> soundMixer;
    engine::Ref<engine::Rigidbody> vehicleRigidbody;      // the car body; found on this object when empty
    std::vector<engine::Ref<WheelController>> wheels;     // found below this object when empty
    Powertrain powertrain;
    Steering steering;
    Brakes brakes;
    VehicleInputHandler input;
    LightsManager lightsManager;
    EngineSoundMixer engineSound;
    FlipOverModule flipOverModule;
    float aerodynamicDrag = 0.68f;   // drag coefficient × frontal area, m²
    float airDensity = 1.2f;         // kg/m³
    int substeps = 8;                // sub-steps of wheel spin per physics step, [1, 64]
    bool tractionControl = true;     // no more throttle than the driven tyres can put down
    // While the car drives on its wheels, its own air drag stands in for the linear damping
    // ("drag") of its body and of the bodies it carries, which would otherwise hold it back like a
    // parachute; their damping of motion relative to the car, and in the air, stays.
    bool replaceBodyDrag = true;
    // Bodies below the car that float on their joints without gravity of their own (crumple
    // nodes) still weigh on it: their weight is put on the car body, so the tyres feel the whole car.
    bool carriedWeight = true;

    // --- State ---
    bool tractionControlActive = false;
    // True while the car sleeps parked: nobody at the controls and standing still for a moment,
    // its bodies asleep and its wheels holding their last contact without casting. It wakes at
    // once when driven, when something wakes its body (a hit) or when the ground under a wheel
    // moves or goes away.
    bool IsParkedAsleep() const { return asleep_; }

    // --- Parts that rest with the car ---
    // Registers a behaviour that only follows the car's bodies (a crumple node, say): its updates
    // pause while the car sleeps parked (from the second step asleep on) and resume before the
    // first step or frame in which the car may have moved. Registering twice is harmless.
    void PauseWhileParked(engine::Component* part);
    // Takes a part off that list (resumed at once when paused).
    void KeepRunningWhileParked(engine::Component* part);
    // Set by the game: true while the car's parts must keep running although it sleeps (its damage
    // solver still at work, say). Asked at most twice per step while the car sleeps.
    std::function<bool()> partsBusy;
    // Off: no car pauses its parts (for comparing runs; the results must be the same).
    static inline bool pauseRestingParts = true;
    bool PartsPaused() const { return partsPaused_; }
    // The vehicle simulation's calls: before each step's FixedUpdate (mayPause) and after the
    // frame's steps (resumes only).
    void RefreshRestingParts(bool mayPause);

    // --- The active vehicle ---
    // The car the player drives, or nullptr.
    static VehicleController* Active();
    // Makes a car the active one (nullptr: none) without touching enable flags.
    static void SetActive(VehicleController* controller);
    // Raised whenever the active vehicle changes, with the new one (or nullptr).
    static inline engine::Event<VehicleController*> onActiveVehicleChanged;

    // --- Queries ---
    // Speed in m/s, never negative.
    float Speed() const;
    // Speed along the car's forward axis in m/s, negative when rolling backwards.
    float SpeedSigned() const;
    // World velocity (m/s) of the body, and the same in the car's own axes.
    engine::Vector3 Velocity() const;
    engine::Vector3 LocalVelocity() const;
    // True when at least one working wheel touches the ground.
    bool IsGrounded() const;
    int GroundedWheelCount() const;
    // Wheels that are present and switched on.
    std::vector<WheelController*> ActiveWheels() const;
    // The same into the caller's list (cleared first; its capacity is reused).
    void CollectActiveWheels(std::vector<WheelController*>& out) const;
    // Engine rpm as the dashboard shows it.
    float EngineRpm() const { return powertrain.engine.rpm; }
    // Damage of engine and gearbox, each in [0, 1] (it only costs performance).
    void SetPowertrainDamage(float engineDamage, float transmissionDamage) {
        powertrain.SetDamage(engineDamage, transmissionDamage);
    }

    // Runs one physics step of the car (the vehicle simulation calls it for every car before the
    // physics world steps). dt in seconds.
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

private:
    void FindParts();
    void ApplyDriverRequests();
    void SimulateWheel(std::size_t index, float dt);
    void ApplyTyreForce(std::size_t index, float fx, float fy, float dt, float share, bool holdX, bool holdY);
    // Parking sleep (see IsParkedAsleep).
    bool AtRest() const;
    bool GroundMoved() const;
    bool WheelsChanged() const;  // a wheel switched on or off since the last simulated step
    void FallAsleep();
    void WakeAll();
    void SetPartsPaused(bool paused);
    // How much mass the body shows to a push at a world point along a direction (kg).
    float PointMass(const engine::Vector3& point, const engine::Vector3& direction) const;

    // Per-wheel frame of the step (same order as ActiveWheels).
    struct Contact {
        engine::Vector3 forward, right, normal, point;
        float vx = 0, vy = 0;
        engine::Ref<engine::Rigidbody> groundBody;
        engine::Ref<engine::Collider> groundCollider;
    };
    // Where a sleeping car's wheel stands: the collider and its placement when the car fell asleep.
    struct GroundMark {
        engine::Ref<engine::Collider> collider;
        unsigned transformCount = 0;
    };
    std::vector<WheelController*> stepWheels_;
    std::vector<Contact> contacts_;
    std::vector<engine::Vector2> forces_;
    std::vector<engine::Ref<engine::Rigidbody>> carried_;
    std::vector<engine::Rigidbody*> bodyScratch_;
    std::vector<engine::RaycastHit> hits_;  // one wheel's ground casts
    int carriedAge_ = 0;
    std::vector<GroundMark> groundMarks_;
    float restTime_ = 0;  // s standing still with nobody at the controls
    bool asleep_ = false;
    int asleepSteps_ = 0;  // steps simulated asleep since the car fell asleep
    std::vector<engine::Ref<engine::Component>> restingParts_;
    bool partsPaused_ = false;
    unsigned pausedBodyCount_ = 0;  // the body's transform change count when the parts paused
    float asleepHandbrake_ = 0;  // the handbrake as it was when the car fell asleep
    float throttle_ = 0, brake_ = 0, handbrake_ = 0;
    bool reversing_ = false;
    bool simulated_ = false;

};

} // namespace vehicle

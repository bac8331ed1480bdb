#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace traffic {
class TrafficVehicle;
}
class BeamSolver;
class FollowWheel;

// The car's solver clock: runs the beam solver on every physics step for one second after the
// last contact start of any of the car's nodes, and all the time while sphere editing is on.
// It runs after every FixedUpdate of the step, so the nodes' per-step caches are fresh.
class TheSolver : public engine::Behaviour {
    ENGINE_COMPONENT(TheSolver, engine::Behaviour)
public:
    engine::Ref<BeamSolver> beamSolver;                 // the car's beams
    std::vector<engine::Ref<FollowWheel>> wheels;       // wheel pivots moved after the beams
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;  // present only on traffic cars
    float activeTimer = 0.5f;                           // seconds of running left

    // One solver step of dt seconds (the fixed step, or the frame time when driven per frame).
    void PhysicsStep(float dt);
    // True while the solver runs (activeTimer above 0).
    bool IsWaked() const { return activeTimer > 0; }
    // True while the solver runs and for one second after it stopped, while nodes and the skin
    // that follows them come to rest.
    bool SkinSettling() const { return IsWaked() || restSeconds_ < 1; }
    // Runs the solver for one more second.
    void WakeMeUp() { activeTimer = 1; }
    // Stops the solver at once.
    void ResetTimer() { activeTimer = 0; }

    // Beam solver steps run since creation (for the crash lab's reports).
    std::int64_t stepsSolved() const { return stepsSolved_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine StepLoop();

    engine::RoutineHandle loop_;
    std::int64_t stepsSolved_ = 0;
    float restSeconds_ = 0;  // seconds of physics steps since the solver last ran
    bool warnedNoBeams_ = false;
};
